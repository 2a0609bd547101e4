#pragma once

#include "midi/FakeMidiPlatform.h"
#include "support/ProcessorFixture.h"

#include <juce_events/juce_events.h>

// A processor whose system MIDI input opens on a fresh fake service.
class MidiFixture : public ProcessorFixture
{
protected:
    MidiFixture() { installMidiPlatform (platform); }
    ~MidiFixture() override
    {
        processor.reset();
        installMidiPlatform (std::make_shared<FakeMidiPlatform>());
    }

    // Runs what MIDI handed to the message thread.
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    const FakeMidiPlatform::Receiver& onlyPort() const
    {
        EXPECT_EQ (platform->ports.size(), 1u);
        return platform->ports.begin()->second;
    }

    std::shared_ptr<FakeMidiPlatform> platform = std::make_shared<FakeMidiPlatform>();
};
