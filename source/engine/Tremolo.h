#pragma once

#include "dsp/ChannelState.h"
#include "engine/EffectCommon.h"

// Amplitude, ring or harmonic modulation by the tremolo LFO, optionally limited to
// loud or to quiet passages by a level gate.

// Block-wide tremolo settings.
struct TremoloSettings
{
    enum Mode : int
    {
        amplitude,
        ring,
        harmonic
    };

    Mode mode = amplitude;
    float makeupGain = 1.0f;
    float phaseSign = 1.0f;      // -1 inverts the modulation
    float threshold = -100.0f;   // dB
    bool gateInverted = false;   // the gate opens below the threshold rather than above it
    float sampleRate = 48000.0f;

    static TremoloSettings fromSnapshot (const ParameterSnapshot& p, float sampleRate) noexcept;
};

// The low and high bands of the channels' gained inputs for the harmonic mode, into
// their band buffers: states[k] splits gainedInputs[k] for k under numChannels (at
// most 16). Allocates only for a block longer than any prepared.
void splitTremoloBands (channelComprStateT* states, const float* const* gainedInputs, int numChannels,
                        int numSamples);

// The depth factor of the level gate for the channel's recent level, 0..1.
float tremoloGate (const TremoloSettings& settings, float recentLevelDb) noexcept;

// What one channel's tremolo uses for the samples of a block.
struct TremoloChannel
{
    float rate = 0.0f; // Hz before modulation
    float gate = 1.0f; // the level gate's depth factor, which holds for the block
                       // since the level it reads changes once a block
};

// The tremolo's steps in the chain.
struct TremoloUnit : EffectUnitDefaults
{
    static constexpr EffectIndex index = tremoloEffect;
    using Settings = TremoloSettings;
    using Channel = TremoloChannel;

    static Settings settings (const ParameterSnapshot& p, const EffectBlock& block) noexcept
    {
        return TremoloSettings::fromSnapshot (p, block.sampleRate);
    }

    // Per block and channel, after the level detectors took the block: LFO rate and
    // shape, ramp targets and the level gate. The stereo delta spreads the rate
    // between channels. The chain splits the bands of every channel after this.
    static Channel setupChannel (channelComprStateT& state, const ParameterSnapshot& p, const Settings& settings,
                                 const EffectChannelSetup& setup) noexcept;

    // The whole block at once while the switch fade and the ramps rest and no slot
    // points at the tremolo's rate or depth: the same values as process gives.
    static bool processBlock (channelComprStateT& state, const Settings& settings, const Channel& channel,
                              const ModulationSettings& mod, const float* in, float* out, int numSamples,
                              ClipCounts& clips) noexcept;

    // Per sample: the tremolo's main-output contribution for input tin.
    static float process (channelComprStateT& state, const Settings& settings, const Channel& channel,
                          const EffectSample& sample, float tin, ClipCounts& clips) noexcept;

    static void resetLfoPhases (channelComprStateT& state) noexcept { state.tremLfo.resetPhase(); }

    // Per sample, before process: the smoothed values process reads without moving them.
    static void tickRamps (channelComprStateT& state) noexcept
    {
        state.tremAmount.tick();
        state.tremDepth.tick();
    }
};
