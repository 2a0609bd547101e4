/*
 * Turns parameters into the slots' block settings, their values per sample, and the waveform
 * blends of the LFOs. The slot LFOs get their rates and slews once per block, then advance through
 * nextModValues or skipModValues, which have to move the same tracks. Both waveform splitters read
 * the whole part of a value as the type and its distance from the middle as the blend.
 */
#include "engine/Modulation.h"

#include "params/MusicalTables.h"

#include <algorithm>

ModulationSettings ModulationSettings::fromSnapshot (const ParameterSnapshot& p) noexcept
{
    ModulationSettings s;
    // The source is truncated because its fraction carries the waveform blend: 7.5 is code 7, and
    // rounding would make it 8, the sidechain. Destinations are plain codes, so they are rounded.
    s.source1 = (int) p[ParamIndex::Mod1Source];
    s.dest1 = (int) (p[ParamIndex::Mod1Dest] + 0.5f);
    s.dest2 = (int) (p[ParamIndex::Mod2Dest] + 0.5f);
    s.depth1 = p[ParamIndex::Mod1_Depth] / 100.0f;
    s.depth2 = p[ParamIndex::Mod2_Depth] / 100.0f;
    return s;
}

float winningRateFactor (const ModulationSettings& s, const ModValues& m, int dest) noexcept
{
    // Testing the second slot first gives it precedence. The 1.01 keeps the factor above zero at
    // full swing: m of -1 at depth 1 gives 0.01.
    if (s.dest2 == dest)
        return m.m2 * s.depth2 + 1.01f;
    if (s.dest1 == dest)
        return m.m1 * s.depth1 + 1.01f;
    return 1.0f;
}

void setupModulationLfos (channelComprStateT& state, const ParameterSnapshot& p, float sampleRate) noexcept
{
    state.modLfo1.setFrequency (p[ParamIndex::LFO1Freq], sampleRate);
    state.modLfo1.setSlewAmount (p[ParamIndex::Mod1LFO_SlewRate] / 100.0f);
    state.modLfo2.setFrequency (p[ParamIndex::LFO2Freq], sampleRate);
    state.modLfo2.setSlewAmount (p[ParamIndex::Mod2LFO_SlewRate] / 100.0f);
}

void skipModValues (channelComprStateT& state, const ModulationSettings& s, int n) noexcept
{
    // nextModValues leaves the first track still while the sidechain drives the slot, so skipping
    // must too.
    if (s.source1 != sidechainModSource)
        state.modTrack1.skip (state.modLfo1, n);
    state.modTrack2.skip (state.modLfo2, n);
}

ModValues nextModValues (channelComprStateT& state, const ModulationSettings& s, float sidechainSample) noexcept
{
    ModValues m;
    m.m1 = s.source1 == sidechainModSource ? sidechainSample : state.modTrack1.next (state.modLfo1);
    m.m2 = state.modTrack2.next (state.modLfo2);
    state.modValue1 = m.m1;
    return m;
}

WaveMorph splitEffectWave (float value, const std::map<int, int>& nextLfoType,
                           const std::map<int, int>& prevLfoType) noexcept
{
    WaveMorph morph;
    morph.waveType = (int) value;
    // For 3.25, x is -0.25: type 3 blends with its previous neighbour at weight 0.25. At 3.5 the
    // weight is 0.
    const float x = (value - (float) morph.waveType) - 0.5f;
    const auto& neighbours = x < 0.0f ? prevLfoType : nextLfoType;

    // A type outside the selector list blends with the sine.
    const auto entry = neighbours.find (morph.waveType);
    morph.blendType = entry != neighbours.end() ? entry->second : LFO::sine;
    morph.fraction = x < 0.0f ? -x : x;
    return morph;
}

void setEffectLfoShape (LFO& lfo, const WaveMorph& morph, float slewAmount) noexcept
{
    lfo.setWaveMorph (morph.waveType, morph.blendType, morph.fraction);
    lfo.setSlewAmount (slewAmount);
}

bool split_modsrc_2_lfotype_and_fraction (float value, int& waveType, int& blendType, float& fraction) noexcept
{
    const int code = (int) value;
    const auto wave = sModSrc2LFOwaveform.find (code);
    if (wave == sModSrc2LFOwaveform.end())
        return false;

    const float x = (value - (float) code) - 0.5f;
    const auto& order = sModLFO_UI_TYPES;
    const auto at = std::find (order.begin(), order.end(), code);
    // The end iterator stands for no neighbour; testing the list's ends first keeps the step
    // inside it.
    const auto neighbour = x < 0.0f ? (at == order.begin() || at == order.end() ? order.end() : at - 1)
                                    : (at == order.end() || at + 1 == order.end() ? order.end() : at + 1);

    waveType = wave->second;
    // Each code in the selector list needs a waveform entry, as a failed lookup would throw out of
    // a noexcept function.
    blendType = neighbour == order.end() ? -1 : sModSrc2LFOwaveform.at (*neighbour);
    fraction = x < 0.0f ? -x : x;
    return true;
}
