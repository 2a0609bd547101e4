/*
 * Owns one instance's system MIDI objects and turns the service's C-style callbacks into calls on
 * the owner's callback. The owner creates the client first, then the port and destination, and
 * then connects the sources. An added system object makes the notification proc rebuild the
 * connections. Received packets go through forEachPacket and parseMidiPacket, one callback call
 * per message. Two separate mutexes guard the source list and the callback, so reconnecting does
 * not hold up delivery.
 */
#include "midi/MidiWrapper.h"

#include "support/Diagnostics.h"

namespace MIDI_WRAPPER
{
namespace
{
const std::string manufacturer = "Harlowe";
}

midi_wrapper::midi_wrapper (const std::string& wrapperName, std::shared_ptr<MidiPlatform> midiPlatform)
    : name (wrapperName), platform (std::move (midiPlatform))
{
}

midi_wrapper::~midi_wrapper()
{
    // The service holds this object's raw pointer as refCon for its procs, so the client must go
    // before the members do.
    if (client != 0)
        platform->disposeClient (client);
}

bool midi_wrapper::createClient()
{
    if (client == 0)
    {
        client = platform->createClient (name + "client", myMIDINotifyProc, this);
        if (client != 0)
            platform->setManufacturer (client, manufacturer);
    }
    return client != 0;
}

bool midi_wrapper::createPortAndDestination (int destinationNumber)
{
    // Needs a client, and is meant for when hasInputPort is false: the assignment would overwrite
    // an existing port's reference.
    inputPort = platform->createInputPort (client, name + "In Port", myMidiInReadProc, this);
    if (inputPort != 0)
        platform->setManufacturer (inputPort, manufacturer);

    // A retry after a failed port keeps the destination it already has.
    if (destination == 0)
    {
        // Name "Quillfen" with number 3 gives "QuillfenDest3"; with -1 it gives "QuillfenDest".
        const auto destinationName = name + "Dest" + (destinationNumber >= 0 ? std::to_string (destinationNumber) : std::string());
        destination = platform->createDestination (client, destinationName, myMidiInReadProc, this);
        if (destination == 0)
        {
            // Only logged: the result depends on the input port alone, so input from sources works
            // without a destination.
            Diagnostics::print ("\nCould not create %s", destinationName.c_str());
        }
        else
        {
            platform->setManufacturer (destination, manufacturer);
            destinationUniqueID = platform->getUniqueID (destination);
        }
    }
    return inputPort != 0;
}

void midi_wrapper::connect_source_endpoints()
{
    std::lock_guard<std::mutex> guard (sourcesLock);
    // The old connections go first, so that a source still present is not connected twice. The
    // lock covers the whole rebuild, as a notification may arrive during a call from the owner.
    disconnectAllLocked();

    connectedSources.resize ((std::size_t) std::max (0, platform->getNumberOfSources()));
    for (std::size_t i = 0; i < connectedSources.size(); ++i)
    {
        const auto source = platform->getSource ((int) i);
        connectedSources[i] = source;

        // The source itself is the connection's reference: a pointer into the array
        // would dangle once the array is rebuilt.
        std::string displayName;
        if (platform->getDisplayName (source, displayName))
            platform->connectSource (inputPort, source, reinterpret_cast<void*> ((std::uintptr_t) source));
    }
}

void midi_wrapper::disconnectSources()
{
    std::lock_guard<std::mutex> guard (sourcesLock);
    disconnectAllLocked();
}

void midi_wrapper::disconnectAllLocked()
{
    for (const auto source : connectedSources)
        platform->disconnectSource (inputPort, source);
    connectedSources.clear();
}

void midi_wrapper::setCallback (MidiCallback newCallback, void* user)
{
    std::lock_guard<std::mutex> guard (callbackLock);
    callback = std::move (newCallback);
    callbackUser = user;
}

void midi_wrapper::myMIDINotifyProc (const MIDINotification* message, void* refCon)
{
    // Other notifications are ignored, as are additions before the port exists, when there is
    // nothing to connect to.
    auto* wrapper = static_cast<midi_wrapper*> (refCon);
    if (message != nullptr && wrapper != nullptr && wrapper->hasInputPort()
        && message->messageID == MIDINotification::objectAdded)
        wrapper->connect_source_endpoints();
}

void midi_wrapper::myMidiInReadProc (const MIDIPacketList* packets, void* readProcRefCon, void*)
{
    auto* wrapper = static_cast<midi_wrapper*> (readProcRefCon);
    if (packets == nullptr || wrapper == nullptr)
        return;

    // Held for the whole packet list, so setCallback waits until delivery ends and the callback
    // and its user always change together. The callback must not call setCallback itself, which
    // would lock this mutex twice.
    std::lock_guard<std::mutex> guard (wrapper->callbackLock);
    if (! wrapper->callback)
        return; // arrived before the owner was ready: dropped

    packets->forEachPacket ([wrapper] (const std::uint8_t* bytes, std::size_t length)
    {
        parseMidiPacket (bytes, length, [wrapper] (int status, int data1, int data2)
        {
            // Status 0x93 arrives as 0x90 on channel 3. System messages are split the same way:
            // 0xF8 becomes 0xF0 with 8 in the channel place.
            wrapper->callback (wrapper->callbackUser, status & 0xF0, status & 0x0F, data1, data2);
        });
    });
}
} // namespace MIDI_WRAPPER
