#pragma once

#include "dsp/ChannelState.h"
#include "engine/EffectCommon.h"

// Up to six swept second-order all-pass filters with feedback, mixed with the input.

// Block-wide phaser settings.
struct PhaserSettings
{
    static constexpr int maxFilters = channelComprStateT::numAllPass;

    int filters = 0;                // filters in use, 0..6
    int mode = 0;
    float baseFrequency[maxFilters] {}; // normalised by the sample rate
    bool resonanceRuns = false;     // "Phaser_Q_Rate" is not 0
    float resonanceDepth = 0.0f;    // "Mod2_Depth" / 100
    bool handsOver = false;         // feeds the tremolo rather than the main output
    float sampleRate = 48000.0f;

    static PhaserSettings fromSnapshot (const ParameterSnapshot& p, float sampleRate, bool handsOver) noexcept;
};

// What one channel's phaser uses for the samples of a block.
struct PhaserChannel
{
    float sweepRate = 0.0f; // Hz before modulation
};

// The phaser's steps in the chain.
struct PhaserUnit : EffectUnitDefaults
{
    static constexpr EffectIndex index = phaserEffect;
    using Settings = PhaserSettings;
    using Channel = PhaserChannel;

    static Settings settings (const ParameterSnapshot& p, const EffectBlock& block) noexcept
    {
        return PhaserSettings::fromSnapshot (p, block.sampleRate, block.handsOver (index));
    }

    // Per block and channel: the sweep and resonance LFOs, amount and feedback. The
    // stereo delta spreads the sweep rate between channels.
    static Channel setupChannel (channelComprStateT& state, const ParameterSnapshot& p, const Settings& settings,
                                 const EffectChannelSetup& setup) noexcept;

    // Per block, before the samples: the sweep and resonance LFOs' values, and from
    // them the filters' tuning of each sample. m holds the slots' values of each sample.
    static void startSamples (channelComprStateT& state, const Settings& settings, const Channel& channel,
                              const ModulationSettings& mod, const ModValues* m, int numSamples) noexcept;

    // Per block, for the channels whose feedback and mix rest all block and whose
    // feedback no slot modulates: process for every sample, with the channels side by side.
    static void processChannels (EffectChannelBlock* blocks, int count, int numSamples, const Settings& settings,
                                 const ModulationSettings& mod, ClipCounts& clips) noexcept;

    // Per sample: the phaser's hand-over or main-output contribution for input xIn;
    // clipped feedback inputs are counted.
    static float process (channelComprStateT& state, const Settings& settings, const Channel& channel,
                          const EffectSample& sample, float xIn, ClipCounts& clips) noexcept;

    static void resetLfoPhases (channelComprStateT& state) noexcept
    {
        state.phaserLfo.resetPhase();
        state.phaserQLfo.resetPhase();
    }

    // Per sample, before process: the smoothed values process reads without moving them.
    static void tickRamps (channelComprStateT& state) noexcept
    {
        state.phaserAmount.getNextValue();
        state.phaserFeedback.getNextValue();
    }
};
