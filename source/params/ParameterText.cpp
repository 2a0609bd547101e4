/*
 * Converts parameter values to the texts hosts show, and typed texts back to values, with one
 * switch on TextKind for each direction. A coded setting uses a single list of names for both
 * directions, so a shown name reads back as its code, and menuItems can build a menu from such a
 * list. Waveforms and modulation sources use a Morphs record, in which the fraction of the value
 * is a blend with a neighbouring waveform. The other kinds are numbers, pan sides or switch words.
 * Where a typed text matches no name, the parsers fall back to the number it starts with, and to 0
 * without one.
 */
#include "params/ParameterText.h"

#include "params/MusicalTables.h"
#include "params/PluginParams.h"

#include <cmath>
#include <cstring>
#include <map>

// The order of the rows is the menu's order, not that of the codes: "Normal" comes first but is
// code 2. Lookups compare codes, so rows can be moved freely, while changing a code changes what
// existing values read as. The extern declarations in the header are what make these const lists
// visible to other files.
const NamedCodes sPhaserModeNames { { 2, "Normal" }, { 1, "Low Extend" }, { 3, "Wide" }, { 4, "High Extend" } };

const NamedCodes sPhaserRangeNames { { 0, "ALL" }, { 1, "LOW" }, { 2, "MID" }, { 3, "HIGH" } };

const NamedCodes sWahModeNames { { 0, "Ladder" }, { 1, "Band-pass" }, { 2, "High-pass" } };

// Code 3, the LFO with its depth from the level, has no item.
const NamedCodes sWahSourceNames { { 0, "LFO" }, { 1, "ENV-SENS" }, { 2, "ENV-THRESH" }, { 4, "ENV-LFO" },
                                   { 9, "SIDE ENV-SENS" }, { 5, "SIDE ENV-THRESH" }, { 6, "MIDI NOTE" },
                                   { 7, "MIDI CC" }, { 8, "MIDI CC+LFO" } };

const NamedCodes sTremoloModeNames { { 0, "Amplitude" }, { 1, "Ring" }, { 2, "Harmonic" } };

// Each effect offers only the effects after it; the tremolo always feeds the mix.
const NamedCodes sOutDestNames[numEffects] {
    { { 0, "MIX" }, { 1, "CHORUS" }, { 4, "PHASER" }, { 3, "TREMOLO" } },
    { { 0, "MIX" }, { 4, "PHASER" }, { 3, "TREMOLO" } },
    { { 0, "MIX" }, { 3, "TREMOLO" } },
    { { 0, "MIX" } },
};

// The second slot cannot reach the chorus high-pass (6) or the chorus time (16).
const NamedCodes sModDestNames[2] {
    { { 0, "Off" }, { 10, "Wah Rate" }, { 9, "Chorus Rate" }, { 8, "Phaser Rate" }, { 11, "Tremolo Rate" },
      { 12, "Chorus Depth" }, { 13, "Wah Depth" }, { 14, "Tremolo Depth" }, { 4, "Phaser FB" }, { 5, "Chorus FB" },
      { 6, "Chorus HP Freq" }, { 15, "Wah Freq" }, { 16, "Chorus Time" } },
    { { 0, "Off" }, { 10, "Wah Rate" }, { 9, "Chorus Rate" }, { 8, "Phaser Rate" }, { 11, "Tremolo Rate" },
      { 12, "Chorus Depth" }, { 13, "Wah Depth" }, { 14, "Tremolo Depth" }, { 4, "Phaser FB" }, { 5, "Chorus FB" },
      { 15, "Wah Freq" } },
};

const char* const sFreeRateName = "Free";

std::vector<std::pair<const char*, int>> menuItems (const NamedCodes& names)
{
    // The pairs keep the list's order and its text pointers. For the phaser modes this gives
    // ("Normal", 3), then ("Low Extend", 2), so whoever reads a chosen id must take 1 off to get
    // the code.
    std::vector<std::pair<const char*, int>> items;
    for (const auto& [code, name] : names)
        items.emplace_back (name, code + 1);
    return items;
}

namespace
{
using K = TextKind;
using F = PluginParams;

// Modulation source codes without a waveform of their own.
constexpr int sidechainSource = 8, midiSource = 9;

// A name as it is compared with typed text: case, spaces, hyphens and underscores do not count.
juce::String normalised (const juce::String& text)
{
    // "ENV-SENS" and "env sens" both become "envsens". A minus sign is lost as well, so numbers
    // have to be read from the raw text and not from this result.
    return text.toLowerCase().removeCharacters (" \t-_");
}

// The number a text starts with, and the text after it; false when it starts with none.
bool leadingNumber (const juce::String& text, double& number, juce::String& rest)
{
    // Looks past one sign and one point for a digit before parsing, since the parser's 0 would not
    // tell "no number" from a real zero. "-.5" passes; "Off" and "- 5" do not.
    auto start = text.getCharPointer().findEndOfWhitespace();
    auto digit = start;
    if (*digit == '-' || *digit == '+')
        ++digit;
    if (*digit == '.')
        ++digit;
    if (! juce::CharacterFunctions::isDigit (*digit))
        return false;

    // The parser moves start past the number, so "1.2 kHz" leaves 1.2 and "kHz". A number too
    // large for a double becomes infinite and counts as no number, although both outputs have been
    // written by then.
    number = juce::CharacterFunctions::readDoubleValue (start);
    rest = juce::String (start).trim();
    return std::isfinite (number);
}

float numberIn (const juce::String& text)
{
    double number = 0.0;
    juce::String rest;
    return leadingNumber (text, number, rest) ? (float) number : 0.0f;
}

// A number whose unit may carry a prefix that scales it: "1.2 kHz", "0.5 s".
float numberWithUnit (const juce::String& text, const char* scaledUnit, double scale)
{
    double number = 0.0;
    juce::String rest;
    if (! leadingNumber (text, number, rest))
        return 0.0f;
    // The unit must be passed in lower case, because the rest is normalised first. It is matched
    // as a prefix: "k" accepts "k" and "kHz", and "s" accepts "sec" but not "ms", so "0.5 s" gives
    // 500 and "20 ms" stays 20.
    return (float) (normalised (rest).startsWith (scaledUnit) ? number * scale : number);
}

// The whole code a value stands for, truncated or rounded as its reader does.
int codeOf (float value, bool truncated)
{
    // The limit keeps the cast within int's range, outside which its result is undefined.
    // Non-finite values must not get here; valueToText returns before calling this for them.
    const float limited = juce::jlimit (-1.0e6f, 1.0e6f, value);
    return truncated ? (int) limited : (int) (limited + 0.5f);
}

const NamedCodes& beatFractionNames()
{
    // Built on the first call and then kept, so it does not rely on another file's table being
    // initialised before this one at start-up. Code 0 is put in front of the musical fractions.
    static const NamedCodes names = [] {
        NamedCodes list { { 0, sFreeRateName } };
        for (const auto& [number, name] : sBeatFractionNames)
            list.push_back ({ number, name });
        return list;
    }();
    return names;
}

const NamedCodes& choicesOf (TextKind kind)
{
    // A static empty list, so that the returned reference stays valid for kinds without named
    // codes. The switch has no default label, which lets a compiler warn when a new TextKind is
    // not handled.
    static const NamedCodes none;
    switch (kind)
    {
        case K::beatFraction: return beatFractionNames();
        case K::mod1Dest:     return sModDestNames[0];
        case K::mod2Dest:     return sModDestNames[1];
        case K::phaserMode:   return sPhaserModeNames;
        case K::phaserRange:  return sPhaserRangeNames;
        case K::wahMode:      return sWahModeNames;
        case K::wahSource:    return sWahSourceNames;
        case K::tremoloMode:  return sTremoloModeNames;
        case K::wahOut:       return sOutDestNames[wahEffect];
        case K::chorusOut:    return sOutDestNames[chorusEffect];
        case K::phaserOut:    return sOutDestNames[phaserEffect];
        case K::tremoloOut:   return sOutDestNames[tremoloEffect];
        case K::percent:
        case K::decibels:
        case K::tempo:
        case K::hertz:
        case K::hertzFine:
        case K::milliseconds:
        case K::number2:
        case K::number3:
        case K::count:
        case K::pan:
        case K::onOff:
        case K::effectWave:
        case K::mod1Source:
        case K::mod2Source:   break;
    }
    return none;
}

// The phaser truncates its mode and range; every other code is rounded.
bool isTruncated (TextKind kind)
{
    // A value of 1.7 is thus code 1, "Low Extend", as a phaser mode, but code 2, "High-pass", as a
    // wah mode.
    return kind == K::phaserMode || kind == K::phaserRange;
}

juce::String choiceText (const NamedCodes& names, int code)
{
    // A code without an item shows as its number, so wah source 3 reads "3", which choiceValue
    // turns back into 3.
    for (const auto& named : names)
        if (named.code == code)
            return named.name;
    return juce::String (code);
}

float choiceValue (const NamedCodes& names, const juce::String& text)
{
    // Names are tried before numbers because some begin with a digit: read as a number, "1/4"
    // would give 1. The first match wins, so two names in one list must still differ once
    // normalised.
    const auto typed = normalised (text);
    for (const auto& named : names)
        if (normalised (named.name) == typed)
            return (float) named.code;
    return numberIn (text);
}

// Waveform settings: a whole code names a waveform, and the fraction blends in a
// neighbour of the menu order. Code + 0.5 is the pure waveform; towards either end the
// neighbour on that side grows to half.
struct Morphs
{
    // Text of each pure waveform by code; a code missing here is shown and typed as a plain
    // number.
    std::map<int, const char*> names;
    LfoNeighbours neighbours;  // -1 past either end of the menu order
    int outsiderPartner;       // the neighbour of a code outside the menu order, or -1
};

const Morphs& effectWaves()
{
    // A waveform the selectors do not offer blends with the sine, as the engine does.
    static const Morphs morphs { sLfoWaveformNames, buildLfoNeighbours (sLFO_UI_TYPES), 0 };
    return morphs;
}

const Morphs& modSources (bool firstSlot)
{
    // Source codes are not waveform codes, so each name is fetched through sModSrc2LFOwaveform.
    // The lookup with at throws if a mapped waveform has no name, so the two tables must be kept
    // in step.
    const auto build = [] (bool withSidechain) {
        Morphs morphs { {}, buildLfoNeighbours (sModLFO_UI_TYPES), -1 };
        for (const auto& [code, waveform] : sModSrc2LFOwaveform)
            morphs.names[code] = sLfoWaveformNames.at (waveform);
        // The second slot lacks this name, so there code 8 shows as "8.00" and the typed word
        // "Sidechain" is not recognised.
        if (withSidechain)
            morphs.names[sidechainSource] = "Sidechain";
        morphs.names[midiSource] = "MIDI";
        return morphs;
    };
    static const Morphs first = build (true), second = build (false);
    return firstSlot ? first : second;
}

int partnerOf (const Morphs& morphs, int code, bool next)
{
    // A code at an end of the menu order is found here with -1, meaning no partner on that side;
    // only a code absent from the map gets outsiderPartner.
    const auto& side = next ? morphs.neighbours.next : morphs.neighbours.prev;
    const auto found = side.find (code);
    return found != side.end() ? found->second : morphs.outsiderPartner;
}

juce::String morphText (const Morphs& morphs, float value)
{
    // Truncated, since the fraction is the blend and not part of the code. A value of 2.8 is code
    // 2 with x = 0.3, shown as 30% of the next waveform; 2.2 gives x = -0.3, 30% of the previous
    // one. A whole 2.0 is half of the previous one.
    const int code = codeOf (value, true);
    const auto name = morphs.names.find (code);
    if (name == morphs.names.end())
        return F::strFromValue_2dec (value, 0);

    const float x = value - (float) code - 0.5f;
    // Blends that round to 0% show the bare name, so 2.504 reads like 2.5.
    const int percent = juce::roundToInt (std::abs (x) * 100.0f);
    const auto partner = morphs.names.find (partnerOf (morphs, code, x >= 0.0f));
    if (percent == 0 || partner == morphs.names.end())
        return name->second;
    return juce::String (name->second) + " + " + juce::String (percent) + "% " + partner->second;
}

float morphValue (const Morphs& morphs, const juce::String& text)
{
    // Splits at the first plus sign, so a waveform name must not contain one or it could never
    // match.
    const int plus = text.indexOfChar ('+');
    const auto typedName = normalised (plus < 0 ? text : text.substring (0, plus));

    for (const auto& [code, name] : morphs.names)
    {
        if (normalised (name) != typedName)
            continue;

        const float pure = (float) code + 0.5f;
        double percent = 0.0;
        juce::String rest;
        if (plus < 0 || ! leadingNumber (text.substring (plus + 1), percent, rest))
            return pure;

        // For "Triangle + 30% Saw down" the rest after the number is "% Saw down"; dropping the
        // percent sign leaves "sawdown" to compare.
        const auto typedPartner = normalised (rest).trimCharactersAtStart ("%");
        const float share = juce::jlimit (0.0f, 0.5f, (float) percent / 100.0f);
        // A structured binding is captured through a copy: C++17 cannot capture it.
        const auto isPartner = [&, code = code] (bool next) {
            const auto partner = morphs.names.find (partnerOf (morphs, code, next));
            return partner != morphs.names.end() && normalised (partner->second) == typedPartner;
        };
        // The typed partner decides the direction: 30% of the next waveform gives code + 0.8, 30%
        // of the previous one code + 0.2. If both sides have the same partner, the next side is
        // taken, and a partner on neither side leaves the pure waveform.
        if (isPartner (true))
            return pure + juce::jmin (share, 0.499f); // half of the next one would be the next code
        // No margin is needed on this side: half of the previous waveform lands exactly on the
        // code, which still truncates to it.
        if (isPartner (false))
            return pure - share;
        return pure;
    }
    return numberIn (text);
}

juce::String panText (float value)
{
    // Anything smaller would print as "0.0" with a side letter, so it shows as the centre.
    if (std::abs (value) < 0.05f)
        return "C";
    return F::strFromValue_1dec (std::abs (value), 0) + (value < 0.0f ? " L" : " R");
}

float panValue (const juce::String& text)
{
    auto typed = text.trim().toLowerCase();
    if (typed == "c" || typed == "centre" || typed == "center")
        return 0.0f;

    // Whole words come before single letters, because the loop stops at the first hit and "l"
    // would cut "left 30" to "eft 30". A side may stand before or after the number.
    static const std::pair<const char*, float> sides[] { { "left", -1.0f }, { "right", 1.0f }, { "l", -1.0f }, { "r", 1.0f } };
    float side = 0.0f; // 0: the sign as typed
    for (const auto& [word, sign] : sides)
    {
        const int length = (int) std::strlen (word);
        if (typed.startsWith (word))
            typed = typed.substring (length);
        else if (typed.endsWith (word))
            typed = typed.dropLastCharacters (length);
        else
            continue;
        side = sign;
        break;
    }

    double number = 0.0;
    juce::String rest;
    // "R" alone gives 100. With neither side nor number, side is 0 and so is the result.
    if (! leadingNumber (typed, number, rest))
        return side * 100.0f; // a side alone is that side's end
    // A named side overrides a typed sign: "-30 R" gives 30, while "-30" alone stays -30.
    return side == 0.0f ? (float) number : side * std::abs ((float) number);
}

float onOffValue (const juce::String& text)
{
    // Numbers are passed on unchanged, so "0.7" gives 0.7, which isSwitchOn counts as on.
    const auto typed = normalised (text);
    if (typed == "on")
        return 1.0f;
    if (typed == "off")
        return 0.0f;
    return numberIn (text);
}
} // namespace

juce::String valueToText (TextKind kind, float value)
{
    // Infinity and NaN are printed as they are, since the kinds below that cast to int need a
    // finite value.
    if (! std::isfinite (value))
        return juce::String (value);

    switch (kind)
    {
        case K::percent:      return F::strFromValue_perc (value, 0);
        case K::decibels:     return F::strFromValue_dB (value, 0);
        case K::tempo:        return F::strFromValue_1dec (value, 0) + " BPM";
        case K::hertz:        return F::strFromValue_freq (value, 0);
        case K::hertzFine:    return F::strFromValue_freq_2dec (value, 0);
        case K::milliseconds: return F::strFromValue_time (value, 0);
        case K::number2:      return F::strFromValue_2dec (value, 0);
        case K::number3:      return F::strFromValue_3dec (value, 0);
        case K::count:        return juce::String (codeOf (value, false));
        case K::pan:          return panText (value);
        case K::onOff:        return isSwitchOn (value) ? "On" : "Off";
        case K::effectWave:   return morphText (effectWaves(), value);
        case K::mod1Source:   return morphText (modSources (true), value);
        case K::mod2Source:   return morphText (modSources (false), value);
        case K::beatFraction:
        case K::mod1Dest:
        case K::mod2Dest:
        case K::phaserMode:
        case K::phaserRange:
        case K::wahMode:
        case K::wahSource:
        case K::tremoloMode:
        case K::wahOut:
        case K::chorusOut:
        case K::phaserOut:
        case K::tremoloOut:   return choiceText (choicesOf (kind), codeOf (value, isTruncated (kind)));
    }
    // Reached only by a number cast to TextKind that matches no enumerator, as each case above
    // returns.
    return juce::String (value);
}

float textToValue (TextKind kind, const juce::String& text)
{
    // The result is not limited to the parameter's range: "5000 %" gives 5000. Shown texts are
    // rounded, so reading one back may differ slightly from the value it came from.
    switch (kind)
    {
        case K::hertz:
        case K::hertzFine:    return numberWithUnit (text, "k", 1000.0);
        case K::milliseconds: return numberWithUnit (text, "s", 1000.0);
        case K::pan:          return panValue (text);
        case K::onOff:        return onOffValue (text);
        case K::effectWave:   return morphValue (effectWaves(), text);
        case K::mod1Source:   return morphValue (modSources (true), text);
        case K::mod2Source:   return morphValue (modSources (false), text);
        case K::beatFraction:
        case K::mod1Dest:
        case K::mod2Dest:
        case K::phaserMode:
        case K::phaserRange:
        case K::wahMode:
        case K::wahSource:
        case K::tremoloMode:
        case K::wahOut:
        case K::chorusOut:
        case K::phaserOut:
        case K::tremoloOut:   return choiceValue (choicesOf (kind), text);
        case K::percent:
        case K::decibels:
        case K::tempo:
        case K::number2:
        case K::number3:
        case K::count:        return numberIn (text);
    }
    return numberIn (text);
}
