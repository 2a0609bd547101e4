#pragma once

#include "engine/EffectCommon.h"
#include "engine/EffectFades.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <vector>

using Signal = std::vector<float>;

inline Signal sine (float hz, float amplitude, int length, float sampleRate = 48000.0f)
{
    Signal s ((size_t) length);
    for (int i = 0; i < length; ++i)
        s[(size_t) i] = amplitude * std::sin (6.283185307f * hz * (float) i / sampleRate);
    return s;
}

inline Signal constant (float value, int length) { return Signal ((size_t) length, value); }

inline Signal tail (const Signal& s, int length) { return Signal (s.end() - length, s.end()); }

// Drives the prepared processor with whole signals, block by block, as a host does.
class EngineFixture : public ProcessorFixture
{
protected:
    int numIn = 0, numOut = 0;

    void layout (int in, int out, int sidechain = 0, int block = 512, double rate = 48000.0)
    {
        prepare (in, out, sidechain, rate, block);
        numIn = in;
        numOut = out;
    }

    // A new processor in the given layout, for a test that compares several renders.
    void freshLayout (int in, int out, int sidechain = 0, int block = 512, double rate = 48000.0)
    {
        processor = std::make_unique<QuillfenAudioProcessor>();
        layout (in, out, sidechain, block, rate);
    }

    // A new processor set up by the test's own SetUp, for a test of several cases.
    void restart()
    {
        processor = std::make_unique<QuillfenAudioProcessor>();
        SetUp();
    }

    void set (int index, float value) { processor->setParameterValue (index, value); }

    // One signal per main input channel (all of one length) in; one per output out.
    std::vector<Signal> run (const std::vector<Signal>& inputs, int blockLength = 512, const Signal* sidechain = nullptr)
    {
        const int length = (int) inputs.front().size();
        std::vector<Signal> outputs ((size_t) numOut, Signal ((size_t) length));
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += blockLength)
        {
            const int n = std::min (blockLength, length - start);
            auto block = makeBlock (n);
            block.clear();
            for (int c = 0; c < numIn; ++c)
                block.copyFrom (c, 0, inputs[(size_t) c].data() + start, n);
            if (sidechain != nullptr)
                block.copyFrom (numIn, 0, sidechain->data() + start, n);

            processor->processBlock (block, midi);

            for (int c = 0; c < numOut; ++c)
                std::copy_n (block.getReadPointer (c), n, outputs[(size_t) c].begin() + start);
        }
        return outputs;
    }

    // The same signal into every main input.
    std::vector<Signal> runAll (const Signal& input, int blockLength = 512)
    {
        return run (std::vector<Signal> ((size_t) numIn, input), blockLength);
    }

    channelComprStateT& channel (int f) { return processor->channelStates[(size_t) f]; }
};

// The contribution of the phaser to the main output with no filter and no feedback,
// and of the chorus on a constant input: the input with the makeup gain.
inline float withMakeup (float x) { return makeupGain * x; }

// Longer than every start-up glide: fades 4096, smoothers 4800 samples.
constexpr int settleSamples = 12288;
