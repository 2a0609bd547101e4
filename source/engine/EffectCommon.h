#pragma once

#include "engine/Modulation.h"
#include "engine/Routing.h"

#include <atomic>

// Makeup gain of the effects' processed forms, 10^0.3.
constexpr float makeupGain = 1.9952623f;

// Samples clipped to ±1 in one block.
struct ClipCounts
{
    int phaser = 0, chorus = 0, output = 0;
};

// What every effect's block settings come from besides the parameters.
struct EffectBlock
{
    float sampleRate;
    float sidechainLevelDb;   // the sidechain's level of the block, silence without one
    const Routing& routing;

    // The effect feeds another effect rather than the main output.
    bool handsOver (int effect) const noexcept { return routing.next[(size_t) effect] != noEffect; }
};

// The MIDI values that drive the wah, 0..127, where the MIDI paths keep them. The
// system MIDI thread may store a new one at any sample, so the wah reads them per sample.
struct WahMidiValues
{
    const std::atomic<int>& noteVelocity;
    const std::atomic<int>& controllerValue;
};

// What one channel's setup of an effect is handed besides the parameters and the
// effect's block settings.
struct EffectChannelSetup
{
    const ModulationSettings& mod;
    const WaveMorph* waves;          // one per LFO of the effect
    int channel, numChannels;
    float stereoDelta;               // the effect's, 0..1; 0 unless true stereo
    const float* input;              // the channel's gained input of the block
    int numSamples;
    WahMidiValues midi;

    // The stereo spread of a per-channel setting: channel f of n gets 1 - f·delta/(n - 1).
    float spread() const noexcept
    {
        return channel == 0 ? 1.0f : 1.0f - (float) channel * stereoDelta / (float) (numChannels - 1);
    }
};

// What every effect's sample step is handed besides its input.
struct EffectSample
{
    const ModulationSettings& mod;
    ModValues m;
    float sidechainEnvelope; // this sample's sidechain RMS, 0 without a sidechain
    int index;               // the sample's position in the block
};

struct channelComprStateT;

// One channel's block of an effect, for a step that runs several channels at once.
struct EffectChannelBlock
{
    channelComprStateT* state;
    const float* input;
    float* output;
    bool done; // the step wrote the output and moved the state over the whole block
};

// The steps an effect's unit may leave out.
struct EffectUnitDefaults
{
    // Per block, before the samples: what depends on no sample of the input.
    template <typename... Any>
    static void startSamples (Any&&...) noexcept
    {
    }

    // Per block, in place of process at every sample where the block allows it: writes
    // the block's output and returns true, or returns false and changes nothing.
    template <typename... Any>
    static bool processBlock (Any&&...) noexcept
    {
        return false;
    }

    // Per block, before processBlock and process: runs the blocks of several channels at
    // once where they allow it, marking those it ran done.
    template <typename... Any>
    static void processChannels (Any&&...) noexcept
    {
    }
};

// Limits v to ±1 and counts a sample that had to be limited; a NaN, which no limit
// catches, counts too and becomes silence.
inline float clipAndCount (float v, int& clips) noexcept
{
    if (v > 1.0f)
    {
        ++clips;
        return 1.0f;
    }
    if (v < -1.0f)
    {
        ++clips;
        return -1.0f;
    }
    if (v != v)
    {
        ++clips;
        return 0.0f;
    }
    return v;
}

// Moves a ramp toward a new target; an unchanged target leaves a running glide alone.
template <typename Ramp>
void retarget (Ramp& ramp, float target) noexcept
{
    if (ramp.target != target)
        ramp.setTarget (target);
}
