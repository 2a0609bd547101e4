#pragma once

#include "dsp/ChannelState.h"
#include "engine/Modulation.h"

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
};

// Per block and channel: LFO rate and shape, envelope times, ramp targets and the
// controller glide. rateFactor spreads the rate and releaseFactor the release time
// between channels; noteVelocity and controllerValue are the MIDI values, 0..127.
WahChannel setupWahChannel (channelComprStateT& state, const ParameterSnapshot& p, const WahSettings& settings,
                            const ModulationSettings& mod, const WaveMorph& wave, float rateFactor,
                            float releaseFactor, int noteVelocity, int controllerValue) noexcept;

// True when the wah's source reads the channel's level window at every sample.
bool readsLevelWindow (const WahSettings& settings) noexcept;

// Per sample: the wah's hand-over or main-output contribution for input xIn.
// sidechainEnvelope is this sample's sidechain RMS (0 without a sidechain).
float processWah (channelComprStateT& state, const WahSettings& settings, const WahChannel& channel,
                  const ModulationSettings& mod, const ModValues& m, float sidechainEnvelope, float xIn) noexcept;
