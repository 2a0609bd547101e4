#pragma once

#include "dsp/ChannelState.h"
#include "engine/Modulation.h"

// Up to six swept second-order all-pass filters with feedback, mixed with the input.

// Block-wide phaser settings.
struct PhaserSettings
{
    static constexpr int maxFilters = channelComprStateT::numAllPass;
    static constexpr int paddedFilters = (maxFilters + 3) / 4 * 4; // whole groups of four cosines

    int filters = 0;                // filters in use, 0..6
    int mode = 0;
    float baseFrequency[paddedFilters] {}; // normalised by the sample rate; 0 beyond maxFilters
    bool resonanceRuns = false;     // "Phaser_Q_Rate" is not 0
    float resonanceDepth = 0.0f;    // "Mod2_Depth" / 100
    bool handsOver = false;         // feeds the tremolo rather than the main output
    float sampleRate = 48000.0f;

    static PhaserSettings fromSnapshot (const ParameterSnapshot& p, float sampleRate, bool handsOver) noexcept;
};

// Per block and channel: the LFOs, amount, feedback and pan targets. rateFactor
// spreads the sweep rate between channels; returns the channel's sweep rate.
float setupPhaserChannel (channelComprStateT& state, const ParameterSnapshot& p, const WaveMorph& sweepWave,
                          const WaveMorph& resonanceWave, float rateFactor, float sampleRate) noexcept;

// Per sample: the phaser's hand-over or main-output contribution for input xIn.
// sweepRate is the channel's rate of this block; clips counts clipped feedback inputs.
float processPhaser (channelComprStateT& state, const PhaserSettings& settings, const ModulationSettings& mod,
                     const ModValues& m, float sweepRate, float xIn, int& clips) noexcept;
