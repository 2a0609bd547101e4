#pragma once

#include "params/EffectParameters.h"
#include "params/ParameterTable.h"

#include <utility>
#include <vector>

// A code of a coded setting and the name that menus and hosts show for it.
struct NamedCode
{
    int code;
    const char* name;
};
using NamedCodes = std::vector<NamedCode>;

// The named codes of each coded setting, in the order the editor's menus offer them.
extern const NamedCodes sPhaserModeNames;          // "PhaserMode"
extern const NamedCodes sPhaserRangeNames;         // "Phaser_FreqRange"
extern const NamedCodes sWahModeNames;             // "Wah_Mode"
extern const NamedCodes sWahSourceNames;           // "Wah_Src"
extern const NamedCodes sTremoloModeNames;         // "Trem_Mode"
extern const NamedCodes sOutDestNames[numEffects]; // each effect's OutDest, by EffectIndex
extern const NamedCodes sModDestNames[2];          // "Mod1Dest", "Mod2Dest"

// What a beat-fraction selector calls fraction 0, the free rate.
extern const char* const sFreeRateName;

// A menu's (text, item id) pairs. Combo-box ids start at 1, so each id is its code + 1.
std::vector<std::pair<const char*, int>> menuItems (const NamedCodes& names);

// The text a host shows for a plain value: a number with its unit, "Off" or "On", or
// the name of a code (a code without a name shows as its number).
juce::String valueToText (TextKind kind, float value);

// The plain value a typed text stands for: a name, whatever its case and spacing, or a
// number with or without its unit ("250 Hz", "1.2 kHz", "0.5 s", "-3 dB", "30 L").
// A text with neither gives 0, as the framework's own parser does.
float textToValue (TextKind kind, const juce::String& text);
