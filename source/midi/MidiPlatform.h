#pragma once

#include "midi/MidiPackets.h"

#include <cstdint>
#include <memory>
#include <string>

// System MIDI object references; 0 is "none".
using MIDIObjectRef = std::uint32_t;
using MIDIClientRef = MIDIObjectRef;
using MIDIPortRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;

// A change of the system's MIDI setup.
struct MIDINotification
{
    static constexpr std::int32_t objectAdded = 2;
    std::int32_t messageID = 0;
};

using MIDINotifyProc = void (*) (const MIDINotification* message, void* refCon);
using MIDIReadProc = void (*) (const MIDIPacketList* packets, void* readProcRefCon, void* srcConnRefCon);

// The few operations the MIDI input needs from the platform's MIDI service. A failed
// creation returns 0.
class MidiPlatform
{
public:
    virtual ~MidiPlatform() = default;

    virtual MIDIClientRef createClient (const std::string& name, MIDINotifyProc notify, void* refCon) = 0;
    virtual MIDIPortRef createInputPort (MIDIClientRef client, const std::string& name, MIDIReadProc read, void* refCon) = 0;
    virtual MIDIEndpointRef createDestination (MIDIClientRef client, const std::string& name, MIDIReadProc read, void* refCon) = 0;
    virtual void setManufacturer (MIDIObjectRef object, const std::string& text) = 0;
    virtual std::int32_t getUniqueID (MIDIObjectRef object) = 0;

    virtual int getNumberOfSources() = 0;
    virtual MIDIEndpointRef getSource (int index) = 0;
    // False when the source has no readable display name.
    virtual bool getDisplayName (MIDIEndpointRef source, std::string& name) = 0;
    virtual bool connectSource (MIDIPortRef port, MIDIEndpointRef source, void* connRefCon) = 0;
    virtual void disconnectSource (MIDIPortRef port, MIDIEndpointRef source) = 0;

    // Removes the client with its port and destination; no callback runs afterwards.
    virtual void disposeClient (MIDIClientRef client) = 0;
};

// The platform that new MIDI inputs are built on: the system's own unless another was
// installed. Installing nullptr goes back to the system's.
std::shared_ptr<MidiPlatform> currentMidiPlatform();
void installMidiPlatform (std::shared_ptr<MidiPlatform> platform);

// The system MIDI service through the framework's MIDI devices.
std::shared_ptr<MidiPlatform> createSystemMidiPlatform();
