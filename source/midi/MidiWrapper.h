#pragma once

#include "midi/MidiPlatform.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MIDI_WRAPPER
{
// Called for each parsed message with the callback user, the status nibble
// (0x80..0xF0), the channel nibble and the two data bytes (0 when missing).
using MidiCallback = std::function<void (void* user, int status, int channel, int data1, int data2)>;

// One instance's system MIDI input: a client, an input port connected to every
// system source, and a virtual destination other programs can send to.
class midi_wrapper
{
public:
    midi_wrapper (const std::string& name, std::shared_ptr<MidiPlatform> platform);
    ~midi_wrapper(); // disposes the client, its port and its destination

    // Creates the client if there is none yet; false when the service refuses.
    bool createClient();
    // Creates the input port and the destination "<name>Dest<number>" (no number
    // when it is negative); false when there is still no input port.
    bool createPortAndDestination (int destinationNumber);
    bool hasInputPort() const noexcept { return inputPort != 0; }

    // Reconnects the input port to every source the system reports now.
    void connect_source_endpoints();
    void disconnectSources();

    void setCallback (MidiCallback callback, void* user);

    static void myMIDINotifyProc (const MIDINotification* message, void* refCon);
    static void myMidiInReadProc (const MIDIPacketList* packets, void* readProcRefCon, void* srcConnRefCon);

    const std::string name;
    const std::shared_ptr<MidiPlatform> platform;
    MIDIClientRef client = 0;
    MIDIPortRef inputPort = 0;
    MIDIEndpointRef destination = 0;
    std::int32_t destinationUniqueID = 0;

private:
    void disconnectAllLocked();

    // Changed by the notification thread and by the message or host thread.
    std::mutex sourcesLock;
    std::vector<MIDIEndpointRef> connectedSources;

    // Set by the owner while the receive thread reads it.
    std::mutex callbackLock;
    MidiCallback callback;
    void* callbackUser = nullptr;
};
} // namespace MIDI_WRAPPER
