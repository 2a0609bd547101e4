#pragma once

#include <cstddef>
#include <map>
#include <vector>

// Beat-fraction number -> length of one LFO cycle in beats (quarter notes).
// 0 is a free rate and has no entry; 18 has none either.
extern const std::map<int, float> sBeatFractions;

// Menu texts of the offered beat fractions (1..17).
extern const std::map<int, const char*> sBeatFractionNames;

// LFO waveform ids in the order the effect waveform selectors offer them.
extern const std::vector<int> sLFO_UI_TYPES;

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
