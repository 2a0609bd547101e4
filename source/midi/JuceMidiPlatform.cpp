/*
 * Implements MidiPlatform on top of juce::MidiInput, with clients, ports and destinations kept as
 * table entries under integer references, where 0 means failure. A caller creates a client first,
 * then ports or destinations under it, and connects sources to a port. Messages travel from an
 * opened device through its PacketForwarder to the read procedure given for that port or
 * destination. Separately, each client's SourcePoller leads to its notify procedure when a device
 * appears. One mutex guards all tables, and getNumberOfSources must run before getSource because
 * it takes the list that the index refers to.
 */
#include "midi/MidiPlatform.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <map>
#include <mutex>

// The system MIDI service through juce::MidiInput (ALSA sequencer on Linux). The
// framework keeps one sequencer client per process, so a "client" here is our own
// bookkeeping: its port is one opened device per connected source and its
// destination a virtual device. Manufacturer texts have no counterpart and are not kept.

namespace
{
// Hands each message of a framework device on as a one-packet list.
struct PacketForwarder : juce::MidiInputCallback
{
    PacketForwarder (MIDIReadProc r, void* ref, void* connRef) : read (r), refCon (ref), connRefCon (connRef) {}

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        // The list lives on this stack frame, so the read procedure must copy what it wants to
        // keep before it returns.
        MIDIPacketList packets;
        packets.add (message.getRawData(), (std::size_t) message.getRawDataSize());
        read (&packets, refCon, connRefCon);
    }

    MIDIReadProc read;
    // Set per port or destination, while connRefCon tells apart the sources connected to one port;
    // a destination passes null there.
    void* refCon;
    void* connRefCon;
};

// An opened device with the forwarder it calls; the device goes first.
struct OpenedInput
{
    PacketForwarder forwarder;
    // Declared after the forwarder because members are destroyed in reverse order: the device
    // closes while the forwarder it points to still exists.
    std::unique_ptr<juce::MidiInput> device;
};

// The framework reports no device changes, so the source list is compared on the
// message thread once a second and additions are reported.
class SourcePoller : private juce::Timer
{
public:
    // The devices present at construction are taken as known, so only later arrivals are reported.
    explicit SourcePoller (std::function<void()> added) : onAdded (std::move (added)), known (identifiers())
    {
        startTimer (1000);
    }

    // Stops the timer before the members it uses are destroyed.
    ~SourcePoller() override { stopTimer(); }

private:
    static juce::StringArray identifiers()
    {
        juce::StringArray ids;
        for (const auto& device : juce::MidiInput::getAvailableDevices())
            ids.add (device.identifier);
        return ids;
    }

    void timerCallback() override
    {
        // With A and B known and A and C present, C triggers one report, however many devices came
        // at once. B is forgotten, so its return counts as an addition.
        const auto now = identifiers();
        bool added = false;
        for (const auto& id : now)
            added = added || ! known.contains (id);
        known = now;
        if (added)
            onAdded();
    }

    std::function<void()> onAdded;
    juce::StringArray known;
};

class JuceMidiPlatform : public MidiPlatform
{
public:
    MIDIClientRef createClient (const std::string&, MIDINotifyProc notify, void* refCon) override
    {
        if (! sequencerAvailable())
            return 0;

        std::lock_guard<std::mutex> guard (lock);
        const auto ref = nextRef++;
        auto& client = clients[ref];
        client.notify = notify;
        client.refCon = refCon;
        // Captures the reference rather than the map entry, so reportSourceAdded looks the client
        // up afresh under the lock.
        client.poller = std::make_unique<SourcePoller> ([this, ref] { reportSourceAdded (ref); });
        return ref;
    }

    // Opens no device: the read procedure and refCon are only stored, and connectSource copies
    // them into each input it opens.
    MIDIPortRef createInputPort (MIDIClientRef client, const std::string&, MIDIReadProc read, void* refCon) override
    {
        std::lock_guard<std::mutex> guard (lock);
        if (clients.count (client) == 0)
            return 0;
        const auto ref = nextRef++;
        ports[ref] = Port { client, read, refCon, {} };
        return ref;
    }

    MIDIEndpointRef createDestination (MIDIClientRef client, const std::string& name, MIDIReadProc read, void* refCon) override
    {
        std::lock_guard<std::mutex> guard (lock);
        if (clients.count (client) == 0)
            return 0;

       #if JUCE_WINDOWS
        // Windows offers other programs no virtual MIDI destination; the caller says so.
        juce::ignoreUnused (name, read, refCon);
        return 0;
       #else
        // Held on the heap so that the forwarder's address, handed to the device next, stays the
        // same when ownership moves into the table.
        auto input = std::make_unique<OpenedInput> (OpenedInput { { read, refCon, nullptr }, nullptr });
        input->device = juce::MidiInput::createNewDevice (name, &input->forwarder);
        if (input->device == nullptr)
            return 0;
        // A juce::MidiInput delivers nothing until it is started.
        input->device->start();

        const auto ref = nextRef++;
        destinations[ref] = Destination { client, std::move (input) };
        return ref;
       #endif
    }

    void setManufacturer (MIDIObjectRef, const std::string&) override {}

    // Derived from the virtual device's identifier, and 0 for a reference that is not in the
    // destination table.
    std::int32_t getUniqueID (MIDIObjectRef object) override
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto found = destinations.find (object);
        return found != destinations.end() ? found->second.input->device->getIdentifier().hashCode() : 0;
    }

    int getNumberOfSources() override
    {
        std::lock_guard<std::mutex> guard (lock);
        // Kept as a snapshot so that the indexes given to getSource stay steady until the next
        // count, even if devices come or go meanwhile.
        currentSources = juce::MidiInput::getAvailableDevices();
        return currentSources.size();
    }

    MIDIEndpointRef getSource (int index) override
    {
        std::lock_guard<std::mutex> guard (lock);
        if (! juce::isPositiveAndBelow (index, currentSources.size()))
            return 0;

        // A source keeps its reference for the life of the process.
        const auto& device = currentSources.getReference (index);
        // Matches by identifier, not by position: if A and B got references 1 and 2 and A is
        // unplugged, B moves to index 0 but still yields 2.
        for (int i = 0; i < knownSources.size(); ++i)
            if (knownSources.getReference (i).identifier == device.identifier)
                return (MIDIEndpointRef) i + 1;
        knownSources.add (device);
        // The new size is the position plus one, so the first source gets 1 and 0 stays free to
        // mean none.
        return (MIDIEndpointRef) knownSources.size();
    }

    // Also answers for a source that has since been unplugged, as known sources are not removed.
    // On false the caller's string is left untouched.
    bool getDisplayName (MIDIEndpointRef source, std::string& name) override
    {
        std::lock_guard<std::mutex> guard (lock);
        if (source == 0 || (int) source > knownSources.size() || knownSources.getReference ((int) source - 1).name.isEmpty())
            return false;
        name = knownSources.getReference ((int) source - 1).name.toStdString();
        return true;
    }

    bool connectSource (MIDIPortRef portRef, MIDIEndpointRef source, void* connRefCon) override
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto port = ports.find (portRef);
        if (port == ports.end() || source == 0 || (int) source > knownSources.size())
            return false;

        auto input = std::make_unique<OpenedInput> (OpenedInput { { port->second.read, port->second.refCon, connRefCon }, nullptr });
        // Opening goes by identifier, so a known source that is no longer present fails here and
        // leaves the port's inputs as they were.
        input->device = juce::MidiInput::openDevice (knownSources.getReference ((int) source - 1).identifier, &input->forwarder);
        if (input->device == nullptr)
            return false;
        input->device->start();
        // Connecting the same source again replaces its entry, which destroys and so closes the
        // earlier input.
        port->second.inputs[source] = std::move (input);
        return true;
    }

    void disconnectSource (MIDIPortRef portRef, MIDIEndpointRef source) override
    {
        std::lock_guard<std::mutex> guard (lock);
        // Erasing the entry closes the device; an unknown port or unconnected source changes
        // nothing.
        if (const auto port = ports.find (portRef); port != ports.end())
            port->second.inputs.erase (source);
    }

    void disposeClient (MIDIClientRef client) override
    {
        std::lock_guard<std::mutex> guard (lock);
        // Destroys the poller with the client, ending its notifications; the ports with their
        // connected inputs and the destinations follow.
        clients.erase (client);
        eraseOwnedBy (ports, client);
        eraseOwnedBy (destinations, client);
    }

private:
    struct Client
    {
        MIDINotifyProc notify = nullptr;
        void* refCon = nullptr;
        std::unique_ptr<SourcePoller> poller;
    };

    struct Port
    {
        MIDIClientRef client;
        MIDIReadProc read;
        void* refCon;
        std::map<MIDIEndpointRef, std::unique_ptr<OpenedInput>> inputs;
    };

    struct Destination
    {
        MIDIClientRef client;
        std::unique_ptr<OpenedInput> input;
    };

    static bool sequencerAvailable()
    {
       #if JUCE_LINUX || JUCE_BSD
        // Without a sequencer device (a machine without sound hardware) there is nothing to open.
        return juce::File ("/dev/snd/seq").exists();
       #else
        return true;
       #endif
    }

    // Works on any map whose values have a client field. The iterator is taken from erase, since
    // the one to the removed entry is no longer valid.
    template <typename Objects>
    static void eraseOwnedBy (Objects& objects, MIDIClientRef client)
    {
        for (auto it = objects.begin(); it != objects.end();)
            it = it->second.client == client ? objects.erase (it) : std::next (it);
    }

    void reportSourceAdded (MIDIClientRef ref)
    {
        // The procedure is copied under the lock but called after its release: the mutex is not
        // recursive, so a procedure that asks for the sources would otherwise deadlock. It stays
        // null if the client has gone.
        MIDINotifyProc notify = nullptr;
        void* refCon = nullptr;
        {
            std::lock_guard<std::mutex> guard (lock);
            if (const auto client = clients.find (ref); client != clients.end())
                std::tie (notify, refCon) = std::tie (client->second.notify, client->second.refCon);
        }
        const MIDINotification added { MIDINotification::objectAdded };
        if (notify != nullptr)
            notify (&added, refCon);
    }

    std::mutex lock;
    // Shared by clients, ports and destinations, so no two of these get the same number; sources
    // are numbered separately.
    MIDIObjectRef nextRef = 1;
    std::map<MIDIClientRef, Client> clients;
    std::map<MIDIPortRef, Port> ports;
    std::map<MIDIEndpointRef, Destination> destinations;
    // The first is replaced at each count, the second only grows, which keeps source references
    // valid.
    juce::Array<juce::MidiDeviceInfo> currentSources, knownSources;
};
} // namespace

std::shared_ptr<MidiPlatform> createSystemMidiPlatform()
{
    return std::make_shared<JuceMidiPlatform>();
}
