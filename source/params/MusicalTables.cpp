/*
 * Defines the lookup tables for tempo fractions, LFO waveforms, modulation sources and MIDI
 * controllers, and builds neighbour maps from an ordered list. Menus and stored values use
 * different orders: the vectors give the order of choices, while the maps are keyed by the number
 * itself. A number without an entry must be handled by the caller, since operator[] does not work
 * on a const map.
 */
#include "params/MusicalTables.h"

#include "params/ParameterTable.h"

using namespace BeatFraction;

// Lengths count quarter notes: dotted is 1.5 times the plain value (eighth 0.5, dotted 0.75), a
// triplet two thirds of it (quarter 1, triplet 2/3).
const std::map<int, float> sBeatFractions {
    { fourBars, 16.0f }, { threeBars, 12.0f }, { twoBars, 8.0f }, { oneBar, 4.0f }, { dottedHalf, 3.0f },
    { half, 2.0f }, { dottedQuarter, 1.5f }, { quarter, 1.0f }, { quarterTriplet, 2.0f / 3.0f },
    { dottedEighth, 0.75f }, { eighth, 0.5f }, { eighthTriplet, 1.0f / 3.0f }, { dottedSixteenth, 0.375f },
    { sixteenth, 0.25f }, { sixteenthTriplet, 1.0f / 6.0f }, { dottedThirtySecond, 0.1875f }, { thirtySecond, 0.125f },
    { 19, 4.0f / 3.0f }, { 20, 1.0f / 12.0f }, { 21, 32.0f }, { 22, 48.0f },
    { 23, 64.0f }, { 24, 128.0f }, { 25, 256.0f },
};

const std::map<int, const char*> sBeatFractionNames {
    { fourBars, "4 bars" }, { threeBars, "3 bars" }, { twoBars, "2 bars" }, { oneBar, "1 bar" },
    { dottedHalf, "1/2 d" }, { half, "1/2" }, { dottedQuarter, "1/4 d" }, { quarter, "1/4" },
    { quarterTriplet, "1/4 tr" }, { dottedEighth, "1/8 d" }, { eighth, "1/8" }, { eighthTriplet, "1/8 tr" },
    { dottedSixteenth, "1/16 d" }, { sixteenth, "1/16" }, { sixteenthTriplet, "1/16 tr" },
    { dottedThirtySecond, "1/32 d" }, { thirtySecond, "1/32" },
};

const std::vector<int> sLFO_UI_TYPES { 0, 3, 9, 2, 4, 6 };

const std::map<int, const char*> sLfoWaveformNames {
    { 0, "Sine" }, { 1, "Hard square" }, { 2, "Square" }, { 3, "Saw down" }, { 4, "Saw up" }, { 6, "Pulse" },
    { 7, "Noise" }, { 9, "Triangle" }, { 10, "Random square" }, { 11, "Random" }, { 12, "Symmetric pulse" },
};

const std::vector<int> sModLFO_UI_TYPES { 0, 2, 4, 1, 3, 7, 5 };

// Several codes differ from their waveform id: code 4 is id 9, Triangle. Code 6 has an entry
// although sModLFO_UI_TYPES does not offer it.
const std::map<int, int> sModSrc2LFOwaveform {
    { 0, 0 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 9 }, { 5, 6 }, { 6, 7 }, { 7, 11 },
};

// Each controller drives one parameter; 118 and 119 name preset steps, which ControllerAction has
// separate kinds for.
const std::map<int, int> sMidiCC2Param {
    { 92, ParamIndex::Trem_Depth }, { 93, ParamIndex::Chorus_Depth }, { 95, ParamIndex::Wah_LFO_Depth },
    { 102, ParamIndex::DryWet }, { 103, ParamIndex::OutGain },
    { 104, ParamIndex::Phaser_Am }, { 105, ParamIndex::Chorus_Am }, { 106, ParamIndex::Wah_Am }, { 107, ParamIndex::Trem_Am },
    { 108, ParamIndex::Phaser_On }, { 109, ParamIndex::Chorus_On }, { 110, ParamIndex::Wah_On }, { 111, ParamIndex::Trem_On },
    { 112, ParamIndex::Phaser_Rate }, { 113, ParamIndex::Chorus_Rate }, { 114, ParamIndex::Wah_Lfo_Rate },
    { 115, ParamIndex::Trem_Rate }, { 116, ParamIndex::Wah_Reson }, { 117, ParamIndex::Chorus_StereoDelta },
    { 118, ParamIndex::PrevPreset }, { 119, ParamIndex::NextPreset },
};

// For 0, 3, 9 this gives next[0] = 3, next[3] = 9, prev[9] = 3 and prev[3] = 0. Ids must not
// repeat, or a later pair overwrites an earlier link.
LfoNeighbours buildLfoNeighbours (const std::vector<int>& order)
{
    LfoNeighbours maps;
    for (std::size_t i = 1; i < order.size(); ++i)
    {
        maps.next[order[i - 1]] = order[i];
        maps.prev[order[i]] = order[i - 1];
    }
    // front and back need an element; an empty list yields two empty maps.
    if (! order.empty())
    {
        maps.next[order.back()] = -1;
        maps.prev[order.front()] = -1;
    }
    return maps;
}
