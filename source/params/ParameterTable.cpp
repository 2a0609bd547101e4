/*
 * Describes the ordinary parameters in one constexpr table and builds sParameterDefs from it,
 * keyed by index. Compile-time checks tie each row's position to its ParamIndex, so a row added,
 * removed or moved out of step stops the build. Indices without a row have at most a name, kept in
 * a second map. xgetParameterName goes from index to name through both maps and then makes a name
 * up; findParameterIndex goes back from name to index among the rows only.
 */
#include "params/ParameterTable.h"

#include <iterator>

namespace
{
using K = TextKind;

// Rows are filled by position, so the member order must match the columns: { BPM, "BPM", 10, 800,
// 120, 1, bpm } means 10 to 800, default 120, automatable. It stays a literal type so that the
// checks can read it at compile time.
struct ParameterRow
{
    // Repeats the row's position on purpose: the check needs both, and the map takes it as key.
    int index;
    // findParameterIndex matches this text exactly, so changing it breaks lookups by the old name.
    const char* name;
    // Plain values, with the default inside the range in every row; no check enforces that. A
    // range may be wider than the values with a meaning: waveforms allow 0 to 100, while
    // sLfoWaveformNames ends at 12.
    float minValue, maxValue, defaultValue;
    // 1 or 0; TrueStereo and the four OutDest rows have 0.
    int automatable;
    // Independent of the range: In Gain and Wah_EnvThresh are both decibels, with -30 to 30 and
    // -80 to 0.
    TextKind text;
};

// Short names keep each row on one line. The kinds written out with K:: in the table serve a
// single row each.
constexpr K pct = K::percent, dB = K::decibels, bpm = K::tempo, hz = K::hertz, hzFine = K::hertzFine, ms = K::milliseconds,
            num2 = K::number2, num3 = K::number3, count = K::count, pan = K::pan, sw = K::onOff, beat = K::beatFraction,
            wave = K::effectWave;

// In index order; the checks below keep it in step with ParamIndex.
constexpr ParameterRow parameterRows[] {
    { ParamIndex::DryWet, "Dry Wet", 0, 100, 100, 1, pct },
    { ParamIndex::InGain, "In Gain", -30, 30, 0, 1, dB },
    { ParamIndex::OutGain, "Out Gain", -30, 30, 0, 1, dB },
    { ParamIndex::BPM, "BPM", 10, 800, 120, 1, bpm },
    { ParamIndex::TrueStereo, "TrueStereo", 0, 100, 1, 0, sw },
    { ParamIndex::SlewRate, "SlewRate", 0, 100, 7, 1, pct },
    { ParamIndex::Phaser_On, "Phaser_On", 0, 1, 0, 1, sw },
    { ParamIndex::PhaserMode, "PhaserMode", 0, 20, 2, 1, K::phaserMode },
    { ParamIndex::Phaser_NrPoles, "Phaser_NrPoles", 0, 32, 3, 1, count },
    { ParamIndex::Phaser_Am, "Phaser_Am", -100, 100, 100, 1, pct },
    { ParamIndex::Phaser_Rate, "Phaser_Rate", 0, 10, 0.4f, 1, hzFine },
    { ParamIndex::Phaser_Q_Rate, "Phaser_Q_Rate", 0, 10, 1.2f, 1, hzFine },
    { ParamIndex::Phaser_FreqRange, "Phaser_FreqRange", 0, 10, 0, 1, K::phaserRange },
    { ParamIndex::Phaser_FeedbackAm, "Phaser_FeedbackAm", 0, 100, 50, 1, pct },
    { ParamIndex::Phaser_LFOWave, "Phaser_LFOWave", 0, 100, 0, 1, wave },
    { ParamIndex::Phaser_Q_LFOWave, "Phaser_Q_LFOWave", 0, 100, 0, 1, wave },
    { ParamIndex::Phaser_Pan_LR, "Phaser_Pan_LR", -100, 100, 0, 1, pan },
    { ParamIndex::Phaser_OutDest, "Phaser_OutDest", 0, 100, 0, 0, K::phaserOut },
    { ParamIndex::Phaser_LFOFrac, "Phaser_LFOFrac", 0, 100, 0, 1, beat },
    { ParamIndex::Phaser_LFOQFrac, "Phaser_LFOQFrac", 0, 100, 0, 1, beat },
    { ParamIndex::Phaser_StereoDelta, "Phaser_StereoDelta", 0, 100, 10, 1, pct },
    { ParamIndex::Phaser_Phase, "Phaser_Phase", 0, 1, 0, 1, sw },
    { ParamIndex::Chorus_On, "Chorus_On", 0, 1, 0, 1, sw },
    { ParamIndex::Chorus_Am, "Chorus_Am", 0, 100, 100, 1, pct },
    { ParamIndex::Chorus_Time, "Chorus_Time", 0, 100, 20, 1, ms },
    { ParamIndex::Chorus_Rate, "Chorus_Rate", 0, 40, 2, 1, hzFine },
    { ParamIndex::Chorus_Depth, "Chorus_Depth", 0, 100, 20, 1, pct },
    { ParamIndex::Chorus_Wave, "Chorus_Wave", 0, 100, 0, 1, wave },
    { ParamIndex::Chorus_FeedbackAm, "Chorus_FeedbackAm", 0, 100, 0, 1, pct },
    { ParamIndex::Chorus_LP, "Chorus_LP", 50, 20000, 20000, 1, hz },
    { ParamIndex::Chorus_HP, "Chorus_HP", 50, 20000, 50, 1, hz },
    { ParamIndex::Chorus_Sat, "Chorus_Sat", 0, 100, 0, 1, pct },
    { ParamIndex::Chorus_Pan_LR, "Chorus_Pan_LR", -100, 100, 0, 1, pan },
    { ParamIndex::Chorus_OutDest, "Chorus_OutDest", 0, 100, 0, 0, K::chorusOut },
    { ParamIndex::Chorus_LFOFrac, "Chorus_LFOFrac", 0, 100, 0, 1, beat },
    { ParamIndex::Chorus_StereoDelta, "Chorus_StereoDelta", 0, 100, 10, 1, pct },
    { ParamIndex::Wah_On, "Wah_On", 0, 1, 0, 1, sw },
    { ParamIndex::Wah_Am, "Wah_Am", 0, 100, 100, 1, pct },
    { ParamIndex::Wah_Freq, "Wah_Freq", 50, 20000, 2500, 1, hz },
    { ParamIndex::Wah_Reson, "Wah_Reson", 0, 10, 7, 1, num2 },
    { ParamIndex::Wah_Lfo_Rate, "Wah_Lfo_Rate", 0, 20, 2, 1, hzFine },
    { ParamIndex::Wah_LFO_Depth, "Wah_LFO_Depth", 0, 100, 100, 1, pct },
    { ParamIndex::Wah_LFO_Wave, "Wah_LFO_Wave", 0, 100, 0, 1, wave },
    { ParamIndex::Wah_Mode, "Wah_Mode", 0, 100, 0, 1, K::wahMode },
    { ParamIndex::Wah_Pan_LR, "Wah_Pan_LR", -100, 100, 0, 1, pan },
    { ParamIndex::Wah_OutDest, "Wah_OutDest", 0, 100, 0, 0, K::wahOut },
    { ParamIndex::Wah_LFOFrac, "Wah_LFOFrac", 0, 100, 0, 1, beat },
    { ParamIndex::Wah_Src, "Wah_Src", 0, 100, 0, 1, K::wahSource },
    { ParamIndex::Wah_StereoDelta, "Wah_StereoDelta", 0, 100, 10, 1, pct },
    { ParamIndex::Wah_EnvAtk, "Wah_EnvAtk", 0, 100, 4, 1, ms },
    { ParamIndex::Wah_EnvRelease, "Wah_EnvRelease", 0, 1000, 100, 1, ms },
    { ParamIndex::Wah_EnvThresh, "Wah_EnvThresh", -80, 0, -60, 1, dB },
    { ParamIndex::Wah_EnvSens, "Wah_EnvSens", 0, 1, 0.5f, 1, num3 },
    { ParamIndex::Wah_UpDown, "Wah_UpDown", 0, 1, 0, 1, sw },
    { ParamIndex::Trem_On, "Trem_On", 0, 1, 0, 1, sw },
    { ParamIndex::Trem_Am, "Trem_Am", 0, 100, 100, 1, pct },
    { ParamIndex::Trem_Depth, "Trem_Depth", 0, 100, 100, 1, pct },
    { ParamIndex::Trem_Rate, "Trem_Rate", 0, 40, 7, 1, hzFine },
    { ParamIndex::Trem_Wave, "Trem_Wave", 0, 100, 0, 1, wave },
    { ParamIndex::Trem_Mode, "Trem_Mode", 0, 100, 0, 1, K::tremoloMode },
    { ParamIndex::Trem_Pan_LR, "Trem_Pan_LR", -100, 100, 0, 1, pan },
    { ParamIndex::Trem_OutDest, "Trem_OutDest", 0, 100, 0, 0, K::tremoloOut },
    { ParamIndex::Trem_LFOFrac, "Trem_LFOFrac", 0, 100, 0, 1, beat },
    { ParamIndex::Trem_HarmFreq, "Trem_HarmFreq", 0, 20000, 300, 1, hz },
    { ParamIndex::Tremelo_StereoDelta, "Tremelo_StereoDelta", 0, 100, 10, 1, pct },
    { ParamIndex::Trem_Thresh, "Trem_Thresh", -100, 0, -100, 1, dB },
    { ParamIndex::Trem_PhaseInv, "Trem_PhaseInv", 0, 1, 0, 1, sw },
    { ParamIndex::Trem_ThreshInv, "Trem_ThreshInv", 0, 1, 0, 1, sw },
    { ParamIndex::Mod1_Depth, "Mod1_Depth", 0, 100, 50, 1, pct },
    { ParamIndex::LFO1Freq, "LFO1Freq", 0, 40, 0.5f, 1, hzFine },
    { ParamIndex::LFO1Frac, "LFO1Frac", 0, 100, 0, 1, beat },
    { ParamIndex::Mod1Source, "Mod1Source", 0, 100, 0, 1, K::mod1Source },
    { ParamIndex::Mod1Dest, "Mod1Dest", 0, 100, 0, 1, K::mod1Dest },
    { ParamIndex::Mod1LFO_SlewRate, "Mod1LFO_SlewRate", 0, 100, 7, 1, pct },
    { ParamIndex::Mod2_Depth, "Mod2_Depth", 0, 100, 50, 1, pct },
    { ParamIndex::LFO2Freq, "LFO2Freq", 0, 400, 1, 1, hzFine },
    { ParamIndex::LFO2Frac, "LFO2Frac", 0, 100, 0, 1, beat },
    { ParamIndex::Mod2Source, "Mod2Source", 0, 100, 0, 1, K::mod2Source },
    { ParamIndex::Mod2Dest, "Mod2Dest", 0, 100, 0, 1, K::mod2Dest },
    { ParamIndex::Mod2LFO_SlewRate, "Mod2LFO_SlewRate", 0, 100, 7, 1, pct },
};

// Position k must hold index k. Without the TrueStereo row, SlewRate with index 5 would sit at
// position 4 and the result would be false. This also rules out gaps and duplicates.
constexpr bool rowsFollowTheirIndices()
{
    for (int k = 0; k < (int) std::size (parameterRows); ++k)
        if (parameterRows[k].index != k)
            return false;
    return true;
}
static_assert (rowsFollowTheirIndices(), "each row must sit at the position of its ParamIndex");
// The check above fixes the rows to 0 up to size - 1, so this one keeps Wah_MidiCCnr and whatever
// follows it free of rows. A new parameter with a row therefore needs an index below it.
static_assert (std::size (parameterRows) < ParamIndex::Wah_MidiCCnr, "the rows end before the row-less indices");

// emplace keeps the first entry for a key and drops later ones without a sign; no row is lost
// here, because the check has shown the indices to be unique.
std::map<int, parameter_def> buildParameterDefs()
{
    std::map<int, parameter_def> defs;
    for (const auto& row : parameterRows)
        defs.emplace (row.index, parameter_def { row.name, row.minValue, row.maxValue, row.defaultValue, row.automatable,
                                                 row.text });
    return defs;
}

// These have no range, default or text kind and are absent from sParameterDefs, so code that walks
// the definitions skips them and findParameterIndex returns -1 for their names.
const std::map<int, const char*> rowlessNames {
    { ParamIndex::Wah_MidiCCnr, "Wah_MidiCCnr" }, { ParamIndex::RMStime, "RMStime" }, { ParamIndex::LFO1x10, "LFO1x10" },
    { ParamIndex::LFO2x10, "LFO2x10" }, { ParamIndex::Saturation, "Saturation" },
    { ParamIndex::HPFilterInFreq, "HPFilterInFreq" }, { ParamIndex::LPFilterInFreq, "LPFilterInFreq" },
};
} // namespace

// Filled during static initialization, after parameterRows, which is constant. A static object in
// another source file must not rely on it in its constructor, since the order between files is not
// fixed.
const std::map<int, parameter_def> sParameterDefs = buildParameterDefs();

// Gives a non-empty name for any index, so callers need no check of their own.
juce::String xgetParameterName (int index)
{
    // The rows come first; their text can differ from the enumerator, as DryWet gives "Dry Wet".
    if (auto row = sParameterDefs.find (index); row != sParameterDefs.end())
        return row->second.name;

    if (auto named = rowlessNames.find (index); named != rowlessNames.end())
        return named->second;

    // Reached by indices in neither map, such as NextPreset, which gives "param_" and its number.
    // findParameterIndex does not turn such a name back into an index.
    return "param_" + juce::String (index);
}

// The comparison is exact, including case and spaces: "Dry Wet" is found, "DryWet" is not.
int findParameterIndex (const juce::String& id)
{
    // The map is sorted by index, not by name, so this walks it from the lowest index and the
    // first match wins. The cost grows with the number of rows.
    for (const auto& [index, def] : sParameterDefs)
        if (def.name == id)
            return index;

    // No row has a negative index, so -1 cannot be mistaken for a match; callers must test for it
    // before using the result as an array position.
    return -1;
}
