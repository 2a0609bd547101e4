#pragma once

#include "engine/EffectFades.h"
#include "engine/Modulation.h"
#include "engine/Routing.h"
#include "params/ParameterTable.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

// One channel state driven directly, block by block in the order of the signal
// chain: per block the effect's setup and the level detectors, per sample the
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
            setup (block.data(), n);
            state.updateLevelDetectors (fs, n);
            for (int i = 0; i < n; ++i)
            {
                state.pushLevelSample (block[(size_t) i]);
                for (auto* ramp : { &state.wahAmount, &state.tremAmount, &state.tremDepth, &state.wahLfoDepth })
                    ramp->tick();
                process (start + i, block[(size_t) i], i);
            }
        }
    }
};

// Waveform ids as the effect LFOs take them, without a blend.
inline WaveMorph pureWave (int type) { return { type, -1, 0.0f }; }

inline float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }
