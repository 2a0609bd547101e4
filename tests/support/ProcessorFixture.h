#pragma once

#include "core/PluginProcessor.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

// A host transport whose state the test sets.
struct TestPlayHead : juce::AudioPlayHead
{
    bool playing = false;
    juce::int64 samplePosition = 0;
    std::optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (samplePosition);
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};

// Changes some of the current preset's texts, the way a restored state record does.
inline void editPresetTexts (QuillfenAudioProcessor& p, const std::function<void (PresetTexts&)>& edit)
{
    auto texts = p.getPresetLibrary().getPresetTexts();
    edit (texts);
    p.getPresetLibrary().restoreTexts (texts);
}

// Builds the real processor and drives it the way a host does.
class ProcessorFixture : public ::testing::Test
{
protected:
    std::unique_ptr<QuillfenAudioProcessor> processor = std::make_unique<QuillfenAudioProcessor>();
    TestPlayHead playHead;

    static juce::AudioChannelSet channels (int count)
    {
        return count == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (count);
    }

    // Sets a layout of main input, main output and sidechain channel counts, then prepares.
    void prepare (int mainIn, int mainOut, int sidechain, double rate = 48000.0, int block = 256)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { channels (mainIn), channels (sidechain) };
        layout.outputBuses = { channels (mainOut) };
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
    }

    // A buffer as a host hands it: one channel per input or output slot, whichever is more.
    juce::AudioBuffer<float> makeBlock (int numSamples) const
    {
        return juce::AudioBuffer<float> (juce::jmax (processor->getTotalNumInputChannels(),
                                                     processor->getTotalNumOutputChannels()),
                                         numSamples);
    }

    // Fills every channel with a distinct ramp so that channel mix-ups show.
    static void fillDistinct (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.01f * (float) (c + 1) + 0.0001f * (float) i);
    }

    juce::String stateText()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block.toString();
    }

    void restore (const juce::String& text)
    {
        processor->setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    }
};
