#pragma once

#include "params/ParameterTable.h"

#include <cstddef>
#include <map>
#include <vector>

// The beat-fraction numbers the menus offer; 0 is a free rate.
namespace BeatFraction
{
    enum : int
    {
        fourBars = 1, threeBars, twoBars, oneBar, dottedHalf, half, dottedQuarter, quarter, quarterTriplet,
        dottedEighth, eighth, eighthTriplet, dottedSixteenth, sixteenth, sixteenthTriplet, dottedThirtySecond,
        thirtySecond
    };
}

// Beat-fraction number -> length of one LFO cycle in beats (quarter notes). Beyond
// the offered ones, 19..25 have entries too; 18 has none.
extern const std::map<int, float> sBeatFractions;

// Menu texts of the offered beat fractions.
extern const std::map<int, const char*> sBeatFractionNames;

// A rate parameter and the beat-fraction parameter that may lock it to the tempo.
struct TempoSyncedRate
{
    int beatFraction, rate;
};

// The rates a tempo change retunes; the second modulation LFO keeps its own.
constexpr TempoSyncedRate sTempoSyncedRates[] {
    { ParamIndex::Phaser_LFOFrac, ParamIndex::Phaser_Rate },
    { ParamIndex::Phaser_LFOQFrac, ParamIndex::Phaser_Q_Rate },
    { ParamIndex::Chorus_LFOFrac, ParamIndex::Chorus_Rate },
    { ParamIndex::Wah_LFOFrac, ParamIndex::Wah_Lfo_Rate },
    { ParamIndex::Trem_LFOFrac, ParamIndex::Trem_Rate },
    { ParamIndex::LFO1Frac, ParamIndex::LFO1Freq },
};

// LFO waveform ids in the order the effect waveform selectors offer them.
extern const std::vector<int> sLFO_UI_TYPES;

// Names of the LFO waveform ids that make a sound; 5, 8 and ids above 12 are silent.
extern const std::map<int, const char*> sLfoWaveformNames;

// Modulation source codes in the order the modulation source selectors offer them.
extern const std::vector<int> sModLFO_UI_TYPES;

// Modulation source code -> LFO waveform id.
extern const std::map<int, int> sModSrc2LFOwaveform;

// MIDI controller number -> parameter index.
extern const std::map<int, int> sMidiCC2Param;

// Neighbour maps of a waveform list: next[a] = b and prev[b] = a for each pair of
// neighbours, with -1 past either end.
struct LfoNeighbours
{
    std::map<int, int> next, prev;
};
LfoNeighbours buildLfoNeighbours (const std::vector<int>& order);
