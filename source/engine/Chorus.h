#pragma once

#include "dsp/ChannelState.h"
#include "engine/EffectCommon.h"

// A modulated delay mixed with its input.

// Block-wide chorus settings: what the samples follow when a modulation slot moves them.
struct ChorusSettings
{
    float feedback = 0.0f;     // "Chorus_FeedbackAm" / 100
    float highpassHz = 50.0f;
    float rate = 2.0f;         // Hz
    float depth = 0.2f;        // "Chorus_Depth" / 100
    bool handsOver = false;    // feeds another effect rather than the main output
    float sampleRate = 48000.0f;

    static ChorusSettings fromSnapshot (const ParameterSnapshot& p, float sampleRate, bool handsOver) noexcept;
};

// The chorus keeps everything a channel needs in the channel state.
struct ChorusChannel
{
};

// The chorus's steps in the chain.
struct ChorusUnit : EffectUnitDefaults
{
    static constexpr EffectIndex index = chorusEffect;
    using Settings = ChorusSettings;
    using Channel = ChorusChannel;

    static Settings settings (const ParameterSnapshot& p, const EffectBlock& block) noexcept
    {
        return ChorusSettings::fromSnapshot (p, block.sampleRate, block.handsOver (index));
    }

    // Per block and channel: delay time, LFO, ramps, filters and targets. The stereo
    // delta spreads the delay time between channels.
    static Channel setupChannel (channelComprStateT& state, const ParameterSnapshot& p, const Settings& settings,
                                 const EffectChannelSetup& setup) noexcept;

    // The whole block at once while it stays chained and switched on, its amount and its
    // line rest and no slot follows it per sample: the same values as process gives.
    static bool processBlock (channelComprStateT& state, const Settings& settings, const Channel& channel,
                              const ModulationSettings& mod, const float* in, float* out, int numSamples,
                              ClipCounts& clips) noexcept;

    // Per sample: the chorus's hand-over or main-output contribution for input `in`;
    // clipped delay outputs are counted.
    static float process (channelComprStateT& state, const Settings& settings, const Channel& channel,
                          const EffectSample& sample, float in, ClipCounts& clips) noexcept;

    static void resetLfoPhases (channelComprStateT& state) noexcept { state.chorusDelay.lfo.resetPhase(); }

    // Per sample, before process: the smoothed values process reads without moving them.
    static void tickRamps (channelComprStateT& state) noexcept
    {
        state.chorusAmount.getNextValue();
    }
};
