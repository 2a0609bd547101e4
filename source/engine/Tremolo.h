#pragma once

#include "dsp/ChannelState.h"
#include "engine/Modulation.h"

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

// Per block and channel: LFO rate and shape, ramp targets and band-split crossover.
// rateFactor spreads the rate between channels; returns the rate before modulation.
float setupTremoloChannel (channelComprStateT& state, const ParameterSnapshot& p, const TremoloSettings& settings,
                           const ModulationSettings& mod, const WaveMorph& wave, float rateFactor) noexcept;

// Per block, after the input gain: the low and high bands of the channel's gained
// input for the harmonic mode. Allocates only for a block longer than any prepared.
void splitTremoloBands (channelComprStateT& state, const float* gainedInput, int numSamples);

// The depth factor of the level gate for the channel's recent level, 0..1.
float tremoloGate (const TremoloSettings& settings, float recentLevelDb) noexcept;

// Per sample: the tremolo's main-output contribution for input tin at sample
// index i of the block. rate is the channel's rate of this block and gate its
// tremoloGate, which holds for the block since the level it reads changes once a block.
float processTremolo (channelComprStateT& state, const TremoloSettings& settings, const ModulationSettings& mod,
                      const ModValues& m, float rate, float gate, float tin, int i) noexcept;
