#pragma once

#include "midi/MidiEventQueue.h"

#include <juce_events/juce_events.h>

class MidiControl;

// A received message as the message thread handles it.
struct MidiEvent
{
    enum class Handler : std::uint8_t { none, programChange, controlChange };

    int status = 0, channel = 0, data1 = 0, data2 = 0;
    Handler handler = Handler::none;
};

// Hands MIDI work from the audio and MIDI receive threads to the message thread:
// each received message (logged there and given to its handler, in arrival order),
// and requests to open or disconnect the system input, which creates system objects.
// Posting a message or a request neither locks nor allocates: the message thread collects the
// queue every few milliseconds instead of being woken, since waking it takes a lock
// inside the framework.
class MidiDispatcher : private juce::Timer
{
public:
    explicit MidiDispatcher (MidiControl& owner) : midi (owner) { startTimer (collectIntervalMs); }
    ~MidiDispatcher() override
    {
        stopTimer();
    }

    void post (const MidiEvent& event) noexcept;
    void requestEnable() noexcept;
    void requestDisconnect() noexcept;

private:
    static constexpr int collectIntervalMs = 5;

    void timerCallback() override;

    MidiControl& midi;
    MidiEventQueue<MidiEvent, 1024> events;
    std::atomic<bool> enableRequested { false }, disconnectRequested { false };
};
