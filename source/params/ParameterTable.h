#pragma once

#include <juce_core/juce_core.h>
#include <map>

// Index space of all parameters: 0..79 are host parameters with a table row,
// 80..89 have no row and live in the processor's fallback values.
constexpr int kNumParameterIndices = 90;

// How a parameter's value reads as text; ParameterText.h turns values into these texts
// and typed texts back into values.
enum class TextKind : int
{
    percent,        // "50.0 %"
    decibels,       // "-3.0 dB"
    tempo,          // "120.0 BPM"
    hertz,          // "440.0 Hz", whole hertz from 10 kHz
    hertzFine,      // "0.40 Hz", whole hertz from 10 kHz
    milliseconds,   // "20.00 ms"
    number2,        // "7.00"
    number3,        // "0.500"
    count,          // "3"
    pan,            // "50.0 L", "C", "50.0 R"
    onOff,          // "Off", "On"
    beatFraction,   // "Free", "1/4", "1/8 tr"
    effectWave,     // "Triangle", "Triangle + 30% Saw down"
    mod1Source, mod2Source,
    mod1Dest, mod2Dest,
    phaserMode, phaserRange, wahMode, wahSource, tremoloMode,
    wahOut, chorusOut, phaserOut, tremoloOut
};

struct parameter_def
{
    juce::String name;            // id string, also the host's display name
    float minValue;
    float maxValue;
    float defaultValue;
    int automatable;              // 0: the host may not automate it
    TextKind text;                // how hosts show its value
};

// The one table of ids, ranges and defaults, in index order.
extern const std::map<int, parameter_def> sParameterDefs;

// Id string of any index: the row's id, the names of the row-less slots, or "param_<index>".
juce::String xgetParameterName (int index);

// Index of the row with exactly this id, or -1.
int findParameterIndex (const juce::String& id);

// The one reading of a switch's value, for the engine, the editor and the host texts:
// hosts and automation may leave a switch anywhere between its ends.
constexpr bool isSwitchOn (float value) noexcept { return value > 0.5f; }

// Every parameter index by name; the table's rows are keyed by these names, and a
// compile-time check in ParameterTable.cpp keeps each row at its index.
namespace ParamIndex
{
    enum : int
    {
        DryWet = 0, InGain = 1, OutGain = 2, BPM = 3, TrueStereo = 4, SlewRate = 5,
        Phaser_On = 6, PhaserMode = 7, Phaser_NrPoles = 8, Phaser_Am = 9, Phaser_Rate = 10,
        Phaser_Q_Rate = 11, Phaser_FreqRange = 12, Phaser_FeedbackAm = 13, Phaser_LFOWave = 14,
        Phaser_Q_LFOWave = 15, Phaser_Pan_LR = 16, Phaser_OutDest = 17, Phaser_LFOFrac = 18,
        Phaser_LFOQFrac = 19, Phaser_StereoDelta = 20, Phaser_Phase = 21,
        Chorus_On = 22, Chorus_Am = 23, Chorus_Time = 24, Chorus_Rate = 25, Chorus_Depth = 26,
        Chorus_Wave = 27, Chorus_FeedbackAm = 28, Chorus_LP = 29, Chorus_HP = 30, Chorus_Sat = 31,
        Chorus_Pan_LR = 32, Chorus_OutDest = 33, Chorus_LFOFrac = 34, Chorus_StereoDelta = 35,
        Wah_On = 36, Wah_Am = 37, Wah_Freq = 38, Wah_Reson = 39, Wah_Lfo_Rate = 40,
        Wah_LFO_Depth = 41, Wah_LFO_Wave = 42, Wah_Mode = 43, Wah_Pan_LR = 44, Wah_OutDest = 45,
        Wah_LFOFrac = 46, Wah_Src = 47, Wah_StereoDelta = 48, Wah_EnvAtk = 49,
        Wah_EnvRelease = 50, Wah_EnvThresh = 51, Wah_EnvSens = 52, Wah_UpDown = 53,
        Trem_On = 54, Trem_Am = 55, Trem_Depth = 56, Trem_Rate = 57, Trem_Wave = 58,
        Trem_Mode = 59, Trem_Pan_LR = 60, Trem_OutDest = 61, Trem_LFOFrac = 62,
        Trem_HarmFreq = 63, Tremelo_StereoDelta = 64, Trem_Thresh = 65, Trem_PhaseInv = 66,
        Trem_ThreshInv = 67,
        Mod1_Depth = 68, LFO1Freq = 69, LFO1Frac = 70, Mod1Source = 71, Mod1Dest = 72,
        Mod1LFO_SlewRate = 73, Mod2_Depth = 74, LFO2Freq = 75, LFO2Frac = 76, Mod2Source = 77,
        Mod2Dest = 78, Mod2LFO_SlewRate = 79,
        Wah_MidiCCnr = 81, RMStime = 82, LFO1x10 = 83, LFO2x10 = 84, Saturation = 85,
        HPFilterInFreq = 86, LPFilterInFreq = 87, NextPreset = 88, PrevPreset = 89
    };
}
