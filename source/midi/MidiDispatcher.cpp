#include "midi/MidiDispatcher.h"

#include "midi/MidiControl.h"

void MidiDispatcher::post (const MidiEvent& event) noexcept
{
    events.push (event); // a full queue drops the message rather than block a real-time thread
}

void MidiDispatcher::requestEnable() noexcept
{
    enableRequested = true;
}

void MidiDispatcher::requestDisconnect() noexcept
{
    disconnectRequested = true;
}

void MidiDispatcher::timerCallback()
{
    // Disconnecting first lets a later request to open again win.
    if (disconnectRequested.exchange (false))
        midi.disconnectMidiSources();
    if (enableRequested.exchange (false))
        midi.enableMidiReceive();

    MidiEvent event;
    while (events.pop (event))
        midi.handleEvent (event);
}
