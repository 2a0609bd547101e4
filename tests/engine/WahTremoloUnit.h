#pragma once

#include "engine/EffectCommon.h"
#include "engine/EffectFades.h"
#include "engine/Effects.h"
#include "params/ParameterTable.h"

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <vector>

// Waveform ids as the effect LFOs take them, without a blend.
inline WaveMorph pureWave (int type) { return { type, -1, 0.0f }; }

// One channel state driven directly, block by block in the order of the signal
// chain: per block the level detectors and the effect's setup, per sample the
// level push, the ramps the chain ticks, and the effect. Parameters start at
// their defaults; the modulation slots point nowhere.
class EffectUnit : public ::testing::Test
{
protected:
    static constexpr float fs = 48000.0f;
    static constexpr int blockSize = 512;

    ParameterSnapshot p = defaults();
    channelComprStateT state;
    ModulationSettings mod;
    WaveMorph wave = pureWave (LFO::sine);
    std::atomic<int> noteVelocity { 0 }, controllerValue { 0 }; // as the MIDI paths keep them
    ClipCounts clips;

    static ParameterSnapshot defaults()
    {
        ParameterSnapshot s;
        for (const auto& [index, def] : sParameterDefs)
            s.current[(size_t) index] = def.defaultValue;
        return s;
    }

    void set (int index, float value) { p.current[(size_t) index] = value; }

    // Switches the effect fully on, as if its fade had run.
    void switchOn (int effect)
    {
        state.onFade[effect].state = fadeOn;
        state.onFade[effect].position = state.onFade[effect].length;
    }

    // What the chain hands a lone channel's setup: no stereo spread, the MIDI values above.
    EffectChannelSetup channelSetup (const float* gained, int n) const
    {
        return { mod, &wave, 0, 1, 0.0f, gained, n, { noteVelocity, controllerValue } };
    }

    EffectSample sampleAt (int i) const { return { mod, {}, 0.0f, i }; }

    // Runs `in` through Unit::process sample by sample on a copy of the state, counting
    // into expectedClips, and through Unit::processBlock on the state, counting into
    // clips; expects the block taken and the same bits. Returns the copy, for comparing
    // what else the two paths leave behind.
    template <typename Unit>
    channelComprStateT expectBlockGivesTheSamplesBits (const typename Unit::Settings& settings,
                                                       const typename Unit::Channel& channel,
                                                       const std::vector<float>& in, ClipCounts& expectedClips)
    {
        auto perSample = state;
        const int n = (int) in.size();
        std::vector<float> expected (in.size()), actual (in.size());
        for (int i = 0; i < n; ++i)
            expected[(size_t) i] = Unit::process (perSample, settings, channel, sampleAt (i), in[(size_t) i], expectedClips);
        EXPECT_TRUE (Unit::processBlock (state, settings, channel, mod, in.data(), actual.data(), n, clips));

        for (int i = 0; i < n; ++i)
            if (actual[(size_t) i] != expected[(size_t) i])
            {
                ADD_FAILURE() << "sample " << i << ": " << actual[(size_t) i] << " against " << expected[(size_t) i];
                break;
            }
        return perSample;
    }

    // Runs `samples` samples of the input; `setup` runs at each block start with the
    // block's gained input, `process` per sample with the index in the block.
    void run (const std::function<float (int)>& input, int samples,
              const std::function<void (const float*, int)>& setup,
              const std::function<void (int, float, int)>& process)
    {
        std::vector<float> block ((size_t) blockSize);
        for (int start = 0; start < samples; start += blockSize)
        {
            const int n = std::min (blockSize, samples - start);
            for (int i = 0; i < n; ++i)
                block[(size_t) i] = input (start + i);
            state.updateLevelDetectors (fs, n);
            setup (block.data(), n);
            for (int i = 0; i < n; ++i)
            {
                state.pushLevelSample (block[(size_t) i]);
                tickEffectRamps (state);
                process (start + i, block[(size_t) i], i);
            }
        }
    }
};


inline float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }
