/*
 * Keeps the whole MIDI setup in plain containers that a test can read and change directly.
 * Clients, ports, destinations and sources draw their handles from one counter, so no two share a
 * number and 0 stays free to mean failure. createClient stores the callback that notifyAll uses,
 * while ports and destinations store the one that deliver uses. Both kinds of callback run on the
 * caller's thread, before notifyAll or deliver returns.
 */
#pragma once

#include "midi/MidiPlatform.h"

#include <map>
#include <string>
#include <vector>

// A system MIDI service in memory: records what is created and connected, and lets a
// test add sources, send data and post notifications.
class FakeMidiPlatform : public MidiPlatform
{
public:
    struct Source
    {
        MIDIEndpointRef ref;
        std::string name; // empty: no readable display name
    };

    struct Receiver
    {
        std::string name;
        MIDIClientRef client;
        MIDIReadProc read;
        void* refCon;
    };

    bool serviceAvailable = true;
    bool destinationsAvailable = true;

    std::vector<std::string> clientNames;
    // Both maps are passed to add() by reference, so the port and object handle types must be one
    // and the same type.
    std::map<MIDIPortRef, Receiver> ports, destinations;
    std::map<MIDIObjectRef, std::string> manufacturers;
    std::vector<Source> sources;
    std::vector<MIDIEndpointRef> connected; // in connection order, removed on disconnect
    int connectCalls = 0, disposedClients = 0;
    // Null until createClient succeeds. Each later client replaces it, so notifyAll reaches the
    // newest client only and needs one to exist.
    MIDINotifyProc notify = nullptr;
    void* notifyRefCon = nullptr;

    MIDIEndpointRef addSource (const std::string& name)
    {
        // Only lists the source. Code under test hears of it when the test calls notifyAll.
        sources.push_back ({ nextRef++, name });
        return sources.back().ref;
    }

    void notifyAll (std::int32_t messageID)
    {
        const MIDINotification message { messageID };
        notify (&message, notifyRefCon);
    }

    // Sends the packets as a source connected to the port, or to a destination, would.
    static void deliver (const Receiver& receiver, const std::vector<std::vector<std::uint8_t>>& packets)
    {
        // All packets go into one list, so the receiver is called exactly once, even for several
        // packets or none.
        MIDIPacketList list;
        for (const auto& bytes : packets)
            list.add (bytes.data(), bytes.size());
        receiver.read (&list, receiver.refCon, nullptr);
    }

    MIDIClientRef createClient (const std::string& name, MIDINotifyProc proc, void* refCon) override
    {
        // Refused before anything is recorded, so clientNames and the notify callback keep their
        // earlier state.
        if (! serviceAvailable)
            return 0;
        clientNames.push_back (name);
        notify = proc;
        notifyRefCon = refCon;
        return nextRef++;
    }

    MIDIPortRef createInputPort (MIDIClientRef client, const std::string& name, MIDIReadProc read, void* refCon) override
    {
        return add (ports, client, name, read, refCon);
    }

    MIDIEndpointRef createDestination (MIDIClientRef client, const std::string& name, MIDIReadProc read, void* refCon) override
    {
        return destinationsAvailable ? add (destinations, client, name, read, refCon) : 0;
    }

    void setManufacturer (MIDIObjectRef object, const std::string& text) override { manufacturers[object] = text; }
    // Derived from the handle, so it is repeatable: handle 100 gives 100000.
    std::int32_t getUniqueID (MIDIObjectRef object) override { return (std::int32_t) object * 1000; }
    int getNumberOfSources() override { return (int) sources.size(); }
    // A negative index turns into a huge unsigned one, so at() throws for it as it does past the
    // end.
    MIDIEndpointRef getSource (int index) override { return sources.at ((std::size_t) index).ref; }

    bool getDisplayName (MIDIEndpointRef source, std::string& name) override
    {
        for (const auto& s : sources)
            if (s.ref == source && ! s.name.empty())
                return (name = s.name, true);
        return false;
    }

    bool connectSource (MIDIPortRef port, MIDIEndpointRef source, void*) override
    {
        // Counted before the port is checked, so failed attempts are included.
        ++connectCalls;
        if (ports.count (port) == 0)
            return false;
        connected.push_back (source);
        return true;
    }

    void disconnectSource (MIDIPortRef, MIDIEndpointRef source) override
    {
        // Removes one entry, so a source connected twice stays listed once. The loop must end at
        // the erase, which invalidates the iterator.
        for (auto it = connected.begin(); it != connected.end(); ++it)
            if (*it == source)
                return (void) connected.erase (it);
    }

    void disposeClient (MIDIClientRef) override { ++disposedClients; }

private:
    MIDIObjectRef add (std::map<MIDIObjectRef, Receiver>& into, MIDIClientRef client, const std::string& name,
                       MIDIReadProc read, void* refCon)
    {
        // Passes a failed createClient on: a client of 0 yields a port or destination of 0 and
        // uses up no handle.
        if (client == 0)
            return 0;
        const auto ref = nextRef++;
        into[ref] = { name, client, read, refCon };
        return ref;
    }

    MIDIObjectRef nextRef = 100;
};
