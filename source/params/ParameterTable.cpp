#include "params/ParameterTable.h"
#include "params/PluginParams.h"

namespace
{
using F = PluginParams;

std::map<int, parameter_def> buildParameterDefs()
{
    const std::function<juce::String (float, int)> none;
    const auto dB = &F::strFromValue_dB, dec1 = &F::strFromValue_1dec, dec2 = &F::strFromValue_2dec,
               dec3 = &F::strFromValue_3dec, time = &F::strFromValue_time, freq = &F::strFromValue_freq,
               freq2 = &F::strFromValue_freq_2dec;

    return {
        { 0, { "Dry Wet", 0, 100, 100, 1, none } },
        { 1, { "In Gain", -30, 30, 0, 1, dB } },
        { 2, { "Out Gain", -30, 30, 0, 1, dB } },
        { 3, { "BPM", 10, 800, 120, 1, dec1 } },
        { 4, { "TrueStereo", 0, 100, 1, 0, none } },
        { 5, { "SlewRate", 0, 100, 7, 1, none } },
        { 6, { "Phaser_On", 0, 1, 0, 1, none } },
        { 7, { "PhaserMode", 0, 20, 2, 1, none } },
        { 8, { "Phaser_NrPoles", 0, 32, 3, 1, none } },
        { 9, { "Phaser_Am", -100, 100, 100, 1, none } },
        { 10, { "Phaser_Rate", 0, 10, 0.4f, 1, freq2 } },
        { 11, { "Phaser_Q_Rate", 0, 10, 1.2f, 1, freq2 } },
        { 12, { "Phaser_FreqRange", 0, 10, 0, 1, none } },
        { 13, { "Phaser_FeedbackAm", 0, 100, 50, 1, none } },
        { 14, { "Phaser_LFOWave", 0, 100, 0, 1, none } },
        { 15, { "Phaser_Q_LFOWave", 0, 100, 0, 1, none } },
        { 16, { "Phaser_Pan_LR", -100, 100, 0, 1, none } },
        { 17, { "Phaser_OutDest", 0, 100, 0, 0, none } },
        { 18, { "Phaser_LFOFrac", 0, 100, 0, 1, none } },
        { 19, { "Phaser_LFOQFrac", 0, 100, 0, 1, none } },
        { 20, { "Phaser_StereoDelta", 0, 100, 10, 1, none } },
        { 21, { "Phaser_Phase", 0, 1, 0, 1, none } },
        { 22, { "Chorus_On", 0, 1, 0, 1, none } },
        { 23, { "Chorus_Am", 0, 100, 100, 1, none } },
        { 24, { "Chorus_Time", 0, 100, 20, 1, time } },
        { 25, { "Chorus_Rate", 0, 40, 2, 1, freq2 } },
        { 26, { "Chorus_Depth", 0, 100, 20, 1, none } },
        { 27, { "Chorus_Wave", 0, 100, 0, 1, none } },
        { 28, { "Chorus_FeedbackAm", 0, 100, 0, 1, none } },
        { 29, { "Chorus_LP", 50, 20000, 20000, 1, freq } },
        { 30, { "Chorus_HP", 50, 20000, 50, 1, freq } },
        { 31, { "Chorus_Sat", 0, 100, 0, 1, none } },
        { 32, { "Chorus_Pan_LR", -100, 100, 0, 1, none } },
        { 33, { "Chorus_OutDest", 0, 100, 0, 0, none } },
        { 34, { "Chorus_LFOFrac", 0, 100, 0, 1, none } },
        { 35, { "Chorus_StereoDelta", 0, 100, 10, 1, none } },
        { 36, { "Wah_On", 0, 1, 0, 1, none } },
        { 37, { "Wah_Am", 0, 100, 100, 1, none } },
        { 38, { "Wah_Freq", 50, 20000, 2500, 1, freq } },
        { 39, { "Wah_Reson", 0, 10, 7, 1, dec2 } },
        { 40, { "Wah_Lfo_Rate", 0, 20, 2, 1, freq2 } },
        { 41, { "Wah_LFO_Depth", 0, 100, 100, 1, none } },
        { 42, { "Wah_LFO_Wave", 0, 100, 0, 1, none } },
        { 43, { "Wah_Mode", 0, 100, 0, 1, none } },
        { 44, { "Wah_Pan_LR", -100, 100, 0, 1, none } },
        { 45, { "Wah_OutDest", 0, 100, 0, 0, none } },
        { 46, { "Wah_LFOFrac", 0, 100, 0, 1, none } },
        { 47, { "Wah_Src", 0, 100, 0, 1, none } },
        { 48, { "Wah_StereoDelta", 0, 100, 10, 1, none } },
        { 49, { "Wah_EnvAtk", 0, 100, 4, 1, time } },
        { 50, { "Wah_EnvRelease", 0, 1000, 100, 1, time } },
        { 51, { "Wah_EnvThresh", -80, 0, -60, 1, none } },
        { 52, { "Wah_EnvSens", 0, 1, 0.5f, 1, dec3 } },
        { 53, { "Wah_UpDown", 0, 1, 0, 1, none } },
        { 54, { "Trem_On", 0, 1, 0, 1, none } },
        { 55, { "Trem_Am", 0, 100, 100, 1, none } },
        { 56, { "Trem_Depth", 0, 100, 100, 1, none } },
        { 57, { "Trem_Rate", 0, 40, 7, 1, freq2 } },
        { 58, { "Trem_Wave", 0, 100, 0, 1, none } },
        { 59, { "Trem_Mode", 0, 100, 0, 1, none } },
        { 60, { "Trem_Pan_LR", -100, 100, 0, 1, none } },
        { 61, { "Trem_OutDest", 0, 100, 0, 0, none } },
        { 62, { "Trem_LFOFrac", 0, 100, 0, 1, none } },
        { 63, { "Trem_HarmFreq", 0, 20000, 300, 1, none } },
        { 64, { "Tremelo_StereoDelta", 0, 100, 10, 1, none } },
        { 65, { "Trem_Thresh", -100, 0, -100, 1, dB } },
        { 66, { "Trem_PhaseInv", 0, 1, 0, 1, none } },
        { 67, { "Trem_ThreshInv", 0, 1, 0, 1, none } },
        { 68, { "Mod1_Depth", 0, 100, 50, 1, none } },
        { 69, { "LFO1Freq", 0, 40, 0.5f, 1, freq2 } },
        { 70, { "LFO1Frac", 0, 100, 0, 1, none } },
        { 71, { "Mod1Source", 0, 100, 0, 1, none } },
        { 72, { "Mod1Dest", 0, 100, 0, 1, none } },
        { 73, { "Mod1LFO_SlewRate", 0, 100, 7, 1, none } },
        { 74, { "Mod2_Depth", 0, 100, 50, 1, none } },
        { 75, { "LFO2Freq", 0, 400, 1, 1, freq2 } },
        { 76, { "LFO2Frac", 0, 100, 0, 1, none } },
        { 77, { "Mod2Source", 0, 100, 0, 1, none } },
        { 78, { "Mod2Dest", 0, 100, 0, 1, none } },
        { 79, { "Mod2LFO_SlewRate", 0, 100, 7, 1, none } },
    };
}

const std::map<int, const char*> rowlessNames {
    { 81, "Wah_MidiCCnr" }, { 82, "RMStime" }, { 83, "LFO1x10" }, { 84, "LFO2x10" },
    { 85, "Saturation" }, { 86, "HPFilterInFreq" }, { 87, "LPFilterInFreq" },
};
} // namespace

const std::map<int, parameter_def> sParameterDefs = buildParameterDefs();

juce::String xgetParameterName (int index)
{
    if (auto row = sParameterDefs.find (index); row != sParameterDefs.end())
        return row->second.name;

    if (auto named = rowlessNames.find (index); named != rowlessNames.end())
        return named->second;

    return "param_" + juce::String (index);
}

int findParameterIndex (const juce::String& id)
{
    for (const auto& [index, def] : sParameterDefs)
        if (def.name == id)
            return index;

    return -1;
}
