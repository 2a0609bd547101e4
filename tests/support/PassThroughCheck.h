#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>
#include <cmath>

// Audio passes through a prepared plug-in instance with every effect off, once the
// fresh instance has risen from silence: the bypass fade and the dry/wet glide arrive
// after 4096 and 4800 samples.
inline void expectPassesThroughWithEffectsOff (juce::AudioPluginInstance& plugin)
{
    const int mainInputs = plugin.getChannelCountOfBus (true, 0);
    ASSERT_GT (mainInputs, 0);
    juce::AudioBuffer<float> input (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 256);
    input.clear();
    for (int c = 0; c < mainInputs; ++c)
        for (int i = 0; i < 256; ++i)
            input.setSample (c, i, 0.5f * std::sin (0.05f * (float) i + (float) c));

    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    for (int repeat = 0; repeat < 24; ++repeat)
    {
        block.makeCopyOf (input);
        plugin.processBlock (block, midi);
    }
    for (int c = 0; c < mainInputs; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (block.getSample (c, i), input.getSample (c, i), 1e-5f) << c << ", " << i;
}
