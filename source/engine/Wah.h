#pragma once

#include "dsp/ChannelState.h"
#include "engine/EffectCommon.h"

// A resonant filter swept down (or up) from a base frequency by the wah LFO, the
// channel's or the sidechain's level, the last note velocity or a MIDI controller.

// "Wah_Src" codes; 10 and above leave the filter at its base frequency.
namespace WahSource
{
    enum : int
    {
        lfo = 0,
        levelRise = 1,
        levelThreshold = 2,
        lfoByRms = 3,
        lfoByAutoGain = 4,
        sidechainThreshold = 5,
        lfoByVelocity = 6,
        controller = 7,
        lfoByController = 8,
        sidechainRise = 9,
        none = 10
    };
}

// Block-wide wah settings.
struct WahSettings
{
    enum Filter : int
    {
        ladder,
        bandPass,
        highPass
    };

    int source = WahSource::lfo;
    Filter filter = ladder;
    float upDown = 1.0f;                 // 1 sweeps down from the base, -7 up
    float sensitivitySpan = 24.1f;       // dB of level rise that drives the sweep fully
    float threshold = -40.0f;            // dB
    float thresholdSpan = 20.0f;         // dB above the threshold over which the gates open
    float sidechainLevelDb = -144.0f;
    float sidechainGate = 0.0f;          // squared
    float ladderFeedback = 0.0f;
    float q = 1.0f;
    float baseFrequency = 0.01f;         // normalised by the sample rate
    float baseRange = 0.0f;              // sweep range at the base frequency
    float depth = 1.0f;
    float sampleRate = 48000.0f;
    bool handsOver = false;              // feeds another effect rather than the main output

    static WahSettings fromSnapshot (const ParameterSnapshot& p, float sampleRate, float sidechainLevelDb,
                                     bool handsOver) noexcept;
};

// What one channel's wah uses for the samples of a block.
struct WahChannel
{
    float rate = 0.0f;  // LFO rate in Hz before modulation
    int attack = 1;     // envelope attack in samples
    int release = 1;    // envelope release in samples
    const std::atomic<int>* midiValue = nullptr; // the MIDI value the source follows, if any
    bool sweepModulated = false; // a slot moves the base frequency, depth or rate
};

// True when the wah's source reads the channel's level window at every sample.
bool readsLevelWindow (const WahSettings& settings) noexcept;

// The wah's steps in the chain.
struct WahUnit : EffectUnitDefaults
{
    static constexpr EffectIndex index = wahEffect;
    using Settings = WahSettings;
    using Channel = WahChannel;

    static Settings settings (const ParameterSnapshot& p, const EffectBlock& block) noexcept
    {
        return WahSettings::fromSnapshot (p, block.sampleRate, block.sidechainLevelDb, block.handsOver (index));
    }

    // Per block and channel: LFO rate and shape, envelope times, ramp targets and the
    // MIDI value the source follows. The stereo delta spreads the rate, and half of it
    // the release time, between channels.
    static Channel setupChannel (channelComprStateT& state, const ParameterSnapshot& p, const Settings& settings,
                                 const EffectChannelSetup& setup) noexcept;

    // The whole block at once for the plain LFO source while the switch fade and the
    // ramps rest and no slot moves the sweep: the same values as process gives.
    static bool processBlock (channelComprStateT& state, const Settings& settings, const Channel& channel,
                              const ModulationSettings& mod, const float* in, float* out, int numSamples,
                              ClipCounts& clips) noexcept;

    // Per block, for the ladder channels whose block processBlock would take (the plain
    // LFO source, the switch fade and ramps at rest, no slot on the sweep): process for
    // every sample, with the channels side by side.
    static void processChannels (EffectChannelBlock* blocks, int count, int numSamples, const Settings& settings,
                                 const ModulationSettings& mod, ClipCounts& clips) noexcept;

    // Per sample: the wah's hand-over or main-output contribution for input xIn. A MIDI
    // value that changed since the last sample starts the controller glide toward it.
    static float process (channelComprStateT& state, const Settings& settings, const Channel& channel,
                          const EffectSample& sample, float xIn, ClipCounts& clips) noexcept;

    static void resetLfoPhases (channelComprStateT& state) noexcept { state.wahLfo.resetPhase(); }

    // Per sample, before process: the smoothed values process reads without moving them.
    static void tickRamps (channelComprStateT& state) noexcept
    {
        state.wahAmount.tick();
        state.wahLfoDepth.tick();
    }
};
