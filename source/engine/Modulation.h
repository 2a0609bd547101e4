#pragma once

#include "dsp/ChannelState.h"
#include "params/ParameterSnapshot.h"

#include <map>

// Destination codes of the modulation slots; each effect applies its own.
namespace ModDest
{
    enum : int
    {
        phaserFeedback = 4,
        chorusFeedback = 5,
        chorusHighpass = 6,
        phaserRate = 8,
        chorusRate = 9,
        wahRate = 10,
        tremoloRate = 11,
        chorusDepth = 12,
        wahDepth = 13,
        tremoloDepth = 14,
        wahFrequency = 15,
        chorusTime = 16
    };
}

// True for the codes above: any other destination leaves every effect alone.
constexpr bool isModDestination (int dest) noexcept
{
    return (dest >= ModDest::phaserFeedback && dest <= ModDest::chorusHighpass)
           || (dest >= ModDest::phaserRate && dest <= ModDest::chorusTime);
}

// Modulation source code of the first slot that follows the raw sidechain sample.
constexpr int sidechainModSource = 8;

// The two slots' settings for one block.
struct ModulationSettings
{
    int source1 = 0;
    int dest1 = 0, dest2 = 0;
    float depth1 = 0.0f, depth2 = 0.0f;

    static ModulationSettings fromSnapshot (const ParameterSnapshot& p) noexcept;

    bool targets (int dest) const noexcept { return dest1 == dest || dest2 == dest; }
};

// The slots' values at one sample.
struct ModValues
{
    float m1 = 0.0f, m2 = 0.0f;
};

// Rate factor m·d + 1.01 of the slot that wins a rate destination (the second one
// when both point there); 1 when neither does.
float winningRateFactor (const ModulationSettings& s, const ModValues& m, int dest) noexcept;

// Product of (m·d + offset) / (d + offset) over the slots pointing at dest. Inline:
// the effects ask every sample, mostly for a destination no slot points at.
inline float scaledFactor (const ModulationSettings& s, const ModValues& m, int dest, float offset) noexcept
{
    float factor = 1.0f;
    if (s.dest1 == dest)
        factor *= (m.m1 * s.depth1 + offset) / (s.depth1 + offset);
    if (s.dest2 == dest)
        factor *= (m.m2 * s.depth2 + offset) / (s.depth2 + offset);
    return factor;
}

// Once per block and channel: the rates and slews of the two slot LFOs.
void setupModulationLfos (channelComprStateT& state, const ParameterSnapshot& p, float sampleRate) noexcept;

// Moves the slot LFOs on by n samples without their values, as n calls of
// nextModValues would; modValue1 is left alone.
void skipModValues (channelComprStateT& state, const ModulationSettings& s, int n) noexcept;

// Per sample: the slot values; the first slot follows the sidechain sample when its
// source asks for it. The first value is kept in the channel's modValue1.
ModValues nextModValues (channelComprStateT& state, const ModulationSettings& s, float sidechainSample) noexcept;

// An effect waveform parameter as main type, blend type and blend weight: the blend
// is the neighbour in the waveform selector list on the side the fraction points to.
struct WaveMorph
{
    int waveType = 0;
    int blendType = -1;
    float fraction = 0.0f;
};

WaveMorph splitEffectWave (float value, const std::map<int, int>& nextLfoType,
                           const std::map<int, int>& prevLfoType) noexcept;

// A modulation source value as LFO waveform, blend waveform (-1 for none) and blend
// weight: b + 0.5 is the pure waveform of source code b, and the fraction blends in up
// to half of the neighbouring source in the selector order. Returns false, leaving
// the outputs alone, for a code without a waveform (the sidechain, MIDI).
bool split_modsrc_2_lfotype_and_fraction (float value, int& waveType, int& blendType, float& fraction) noexcept;

// Applies a waveform parameter and the slew setting to an effect LFO.
void setEffectLfoShape (LFO& lfo, const WaveMorph& morph, float slewAmount) noexcept;
