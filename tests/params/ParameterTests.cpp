/*
 * Covers the number formatters, the parameter tables, the processor's parameter access and the
 * musical lookup tables. The table tests call free functions and maps directly, while the
 * ParameterAccess tests set values on a live processor and look at the side effects: clamping,
 * retuned LFO rates, host notifications, the modified mark and editor refreshes. Their host
 * listener counts from SetUp to TearDown, so a test that counts the effect of one step clears it
 * first.
 */
#include "params/MusicalTables.h"
#include "support/ProcessorFixture.h"

TEST (Formatters, PrintTheirFormats)
{
    using F = PluginParams;
    // Large frequencies lose their decimals: the one-decimal form still prints 9999.0 but gives
    // 12345 whole, and the two-decimal form changes at 10000. The fraction is then cut and not
    // rounded, as 10000.7 gives "10000 Hz".
    const struct { juce::String (*format) (float, int); float value; const char* text; } cases[] {
        { F::strFromValue_freq, 12345.0f, "12345 Hz" },
        { F::strFromValue_freq, 440.0f, "440.0 Hz" },
        { F::strFromValue_freq, 9999.0f, "9999.0 Hz" },
        { F::strFromValue_freq_2dec, 440.0f, "440.00 Hz" },
        { F::strFromValue_freq_2dec, 1000.0f, "1000.00 Hz" },
        { F::strFromValue_freq_2dec, 10000.0f, "10000 Hz" },
        { F::strFromValue_freq_2dec, 10000.7f, "10000 Hz" },
        { F::strFromValue_perc, 100.0f, "100.0 %" },
        { F::strFromValue_dB, -100.0f, "-100.0 dB" },
        { F::strFromValue_1dec, 120.0f, "120.0" },
        { F::strFromValue_2dec, 7.0f, "7.00" },
        { F::strFromValue_3dec, 0.5f, "0.500" },
        { F::strFromValue_time, 20.0f, "20.00 ms" },
    };
    // The second argument, 3, does not shorten the result; "12345 Hz" comes back in full.
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value, 3), c.text);
}

TEST (ParameterTable, NamesEveryIndex)
{
    // Indices 81 to 87 have names, while 80, 88, 89 and numbers outside the range such as -1 and
    // 90 get "param_" followed by the number.
    const struct { int index; const char* name; } cases[] {
        { 0, "Dry Wet" }, { 4, "TrueStereo" }, { 7, "PhaserMode" }, { 64, "Tremelo_StereoDelta" },
        { 79, "Mod2LFO_SlewRate" }, { 80, "param_80" }, { 81, "Wah_MidiCCnr" }, { 82, "RMStime" },
        { 83, "LFO1x10" }, { 84, "LFO2x10" }, { 85, "Saturation" }, { 86, "HPFilterInFreq" },
        { 87, "LPFilterInFreq" }, { 88, "param_88" }, { 89, "param_89" }, { -1, "param_-1" }, { 90, "param_90" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (xgetParameterName (c.index), c.name);

    // Names must match exactly and -1 means not found. The stored name is spelled
    // "Tremelo_StereoDelta", so the usual spelling finds nothing; correcting the stored one would
    // break lookups by the present name.
    EXPECT_EQ (findParameterIndex ("PhaserMode"), 7);
    EXPECT_EQ (findParameterIndex ("Phaser_Mode"), -1);
    EXPECT_EQ (findParameterIndex ("Tremolo_StereoDelta"), -1);
}

TEST (ParameterTable, HasEightyRowsWithFiveHiddenFromAutomation)
{
    ASSERT_EQ (sParameterDefs.size(), 80u);
    juce::StringArray hidden;
    for (const auto& [index, def] : sParameterDefs)
    {
        // The strict comparison rules out an empty range, which could not be mapped to the host's
        // 0 to 1 scale.
        EXPECT_LT (def.minValue, def.maxValue) << def.name;
        EXPECT_TRUE (def.defaultValue >= def.minValue && def.defaultValue <= def.maxValue) << def.name;
        if (def.automatable == 0)
            hidden.add (def.name);
    }
    // Names are collected in the table's own order, so the expected list has to follow that order
    // too.
    EXPECT_EQ (hidden, juce::StringArray ({ "TrueStereo", "Phaser_OutDest", "Chorus_OutDest", "Wah_OutDest", "Trem_OutDest" }));
}

// Counts the host notifications per parameter index.
struct HostNotifications : juce::AudioProcessorListener
{
    // Reading with [] adds a zero entry, so a test that expects an empty map must clear it after
    // such a read.
    std::map<int, int> count;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++count[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Adds a counting host listener to the processor fixture for the length of each test.
class ParameterAccess : public ProcessorFixture
{
protected:
    HostNotifications host;
    void SetUp() override { processor->addListener (&host); }
    // The listener is a member of the test object, so it has to be removed before that object is
    // destroyed or the processor would keep a dangling pointer.
    void TearDown() override { processor->removeListener (&host); }
};

TEST_F (ParameterAccess, SettingTheTempoNotifiesOnceAndRetunesSyncedRates)
{
    // One bar is four beats, so the synced rate is BPM / 60 / 4.
    for (const auto& [frac, rate] : sTempoSyncedRates)
        processor->setParameterValue (frac, BeatFraction::oneBar); // BPM / 240 Hz
    processor->setParameterValue (ParamIndex::LFO2Frac, BeatFraction::oneBar);
    host.count.clear();

    processor->setParameterValue (ParamIndex::BPM, 140.0f);
    EXPECT_EQ (processor->getParameterValue (ParamIndex::BPM), 140.0f);
    // The synced rates change as part of the same call, yet the tempo itself is reported to the
    // host only once.
    EXPECT_EQ (host.count[ParamIndex::BPM], 1);
    for (const auto& [frac, rate] : sTempoSyncedRates)
        EXPECT_NEAR (processor->getParameterValue (rate), 140.0f / 240.0f, 1e-5f) << xgetParameterName (rate);
    // LFO2 keeps its 1 Hz although its fraction was set to one bar; following the tempo would have
    // given 140 / 240, about 0.58 Hz.
    EXPECT_EQ (processor->getParameterValue (ParamIndex::LFO2Freq), 1.0f);

    host.count.clear();
    // Setting the value it already has must not notify the host at all.
    processor->setParameterValue (ParamIndex::BPM, 140.0f);
    EXPECT_TRUE (host.count.empty());
}

TEST_F (ParameterAccess, BeatFractionsFollowTheTempo)
{
    // Fraction 8 is a quarter note, one beat per cycle: 120 BPM gives 120 / 60 = 2 Hz, and 90 BPM
    // gives 1.5 Hz.
    processor->setLFOBeatFracNr (ParamIndex::Wah_LFOFrac, 8, ParamIndex::Wah_Lfo_Rate);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::Wah_Lfo_Rate), 2.0f);
    processor->setParameterValue (ParamIndex::BPM, 90.0f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::Wah_Lfo_Rate), 1.5f);

    processor->setParameterValue (ParamIndex::BPM, 120.0f);
    // Fraction 1 lasts 16 beats, so 120 BPM gives 2 / 16 = 0.125 Hz. Halving the tempo halves LFO1
    // only; LFO2 takes the tempo when its fraction is chosen and ignores later changes.
    processor->setLFOBeatFracNr (ParamIndex::LFO2Frac, 1, ParamIndex::LFO2Freq);
    processor->setLFOBeatFracNr (ParamIndex::LFO1Frac, 1, ParamIndex::LFO1Freq);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::LFO2Freq), 0.125f);
    processor->setParameterValue (ParamIndex::BPM, 60.0f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::LFO2Freq), 0.125f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::LFO1Freq), 0.0625f);

    // A free rate, and beat fractions without an entry, leave the rate alone.
    processor->setLFOFreq (ParamIndex::Wah_LFOFrac, 3.3f, ParamIndex::Wah_Lfo_Rate);
    processor->setLFOBeatFracNr (ParamIndex::Trem_LFOFrac, 18, ParamIndex::Trem_Rate);
    processor->setParameterValue (ParamIndex::BPM, 100.0f);
    // Choosing a free rate resets the fraction to 0, which takes the wah LFO out of tempo sync.
    // With fraction 8 still set, 100 BPM would have replaced 3.3 Hz with about 1.67 Hz.
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::Wah_LFOFrac), 0.0f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::Wah_Lfo_Rate), 3.3f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::Trem_Rate), 7.0f);
}

TEST_F (ParameterAccess, RowlessIndicesKeepTheirValuesOutsideTheRecord)
{
    // Index 82 has a name but no row in the table, so its value can be set and read but does not
    // enter the saved state.
    processor->setParameterValue (82, 5.0f);
    EXPECT_EQ (processor->getParameterValue (82), 5.0f);
    EXPECT_FALSE (stateText().contains ("RMStime"));

    // Indices outside the range are ignored on writing and read as 0.
    processor->setParameterValue (90, 3.0f);
    processor->setParameterValue (-1, 3.0f);
    EXPECT_EQ (processor->getParameterValue (90), 0.0f);
    EXPECT_EQ (processor->getParameterValue (-1), 0.0f);
}

TEST_F (ParameterAccess, ClampsOutOfRangeValuesAndIgnoresNaN)
{
    processor->setParameterValue (ParamIndex::Wah_Freq, 1e9f);
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Wah_Freq), 20000.0f);
    processor->setParameterValue (ParamIndex::Wah_Freq, -std::numeric_limits<float>::infinity());
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Wah_Freq), 50.0f);
    // NaN compares false with both limits, so comparing against the range does not detect it; the
    // value set before has to stay.
    processor->setParameterValue (ParamIndex::Wah_Freq, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Wah_Freq), 50.0f);
}

TEST_F (ParameterAccess, FirstChangeAfterARestoreMarksThePresetModifiedAndRefreshesOnce)
{
    restore ("{}");
    EXPECT_FALSE (processor->getPresetLibrary().isPresetModified());
    // Refreshes are counted from here, because the restore may have asked for some itself.
    const int before = processor->editorRefreshRequests;

    processor->setParameterValue (ParamIndex::Wah_Am, 10.0f);
    EXPECT_TRUE (processor->getPresetLibrary().isPresetModified());
    EXPECT_EQ (processor->editorRefreshRequests, before + 2); // the listener's refresh and the first-change refresh

    processor->setParameterValue (ParamIndex::Wah_Am, 20.0f);
    EXPECT_EQ (processor->editorRefreshRequests, before + 3); // the listener's only

    processor->setParameterValue (82, 1.0f, 1); // any other source always refreshes
    EXPECT_EQ (processor->editorRefreshRequests, before + 4);
    // Source -1 asks for no refresh on this index, so the count stays where the previous call left
    // it.
    processor->setParameterValue (82, 2.0f, -1);
    EXPECT_EQ (processor->editorRefreshRequests, before + 4);
}

TEST_F (ParameterAccess, KeepsIntegerCopiesOfTheModulationRouting)
{
    // Sources are truncated, since their fraction carries a waveform blend: 4.9 is still source 4.
    // Destinations are plain codes and are rounded, so 7.5 becomes 8 and 7.4 becomes 7.
    const struct { int index; float value; std::atomic<int> QuillfenAudioProcessor::* copy; int expected; } cases[] {
        { ParamIndex::Mod1Source, 4.9f, &QuillfenAudioProcessor::mod1Source, 4 },
        { ParamIndex::Mod1Source, 9.0f, &QuillfenAudioProcessor::mod1Source, 9 },
        { ParamIndex::Mod2Source, 2.2f, &QuillfenAudioProcessor::mod2Source, 2 },
        { ParamIndex::Mod1Dest, 7.5f, &QuillfenAudioProcessor::mod1Dest, 8 },
        { ParamIndex::Mod2Dest, 7.4f, &QuillfenAudioProcessor::mod2Dest, 7 },
    };
    for (const auto& c : cases)
    {
        processor->setParameterValue (c.index, c.value);
        // The inner parentheses are needed because ->* binds less tightly than the call to load().
        EXPECT_EQ ((processor.get()->*c.copy).load(), c.expected) << xgetParameterName (c.index) << " " << c.value;
    }
}

TEST (MusicalTables, BeatFractionsGiveTempoSyncedRates)
{
    // The table holds beats per cycle, so the rate is beats per second divided by the entry: at
    // 120 BPM one beat gives 2 Hz, four beats 0.5 Hz and an eighth of a beat 16 Hz.
    const struct { int fraction; float hzAt120; } cases[] { { 8, 2.0f }, { 4, 0.5f }, { 17, 16.0f }, { 1, 0.125f }, { 9, 3.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (120.0f / 60.0f / sBeatFractions.at (c.fraction), c.hzAt120) << c.fraction;

    // Zero stands for a free rate and has no entry, so callers must check before using at(), which
    // throws for a missing key.
    for (int missing : { 0, 18, 26, 100 })
        EXPECT_EQ (sBeatFractions.count (missing), 0u) << missing;
    EXPECT_EQ (sBeatFractionNames.size(), 17u);
}

TEST (MusicalTables, LfoNeighbourMapsEndInMinusOne)
{
    // A lone waveform is both first and last, so it has no neighbour on either side.
    const auto single = buildLfoNeighbours ({ 5 });
    EXPECT_EQ (single.next.at (5), -1);
    EXPECT_EQ (single.prev.at (5), -1);

    const auto none = buildLfoNeighbours ({});
    EXPECT_TRUE (none.next.empty() && none.prev.empty());

    const auto full = buildLfoNeighbours (sLFO_UI_TYPES);
    // The selector order starts with 0 and ends with 6, and -1 marks the open ends instead of
    // wrapping round.
    EXPECT_EQ (full.next.at (6), -1);
    EXPECT_EQ (full.prev.at (0), -1);
}

TEST (MusicalTables, ControllerMapAndModulationSources)
{
    EXPECT_EQ (sMidiCC2Param.at (119), ParamIndex::NextPreset);
    EXPECT_EQ (sMidiCC2Param.at (118), ParamIndex::PrevPreset);
    EXPECT_EQ (sMidiCC2Param.count (94), 0u);
    // A mapped controller must lead to a real table row or to one of the two preset steps, which
    // have no row of their own.
    for (const auto& [cc, index] : sMidiCC2Param)
        EXPECT_TRUE (sParameterDefs.count (index) == 1 || index == ParamIndex::NextPreset || index == ParamIndex::PrevPreset)
            << cc;

    // Source 8 is the sidechain and has no waveform. Source codes are not waveform ids either: the
    // triangle is source 4 but waveform 9.
    EXPECT_EQ (sModSrc2LFOwaveform.count (8), 0u);
    EXPECT_EQ (sModSrc2LFOwaveform.at (4), 9);
    for (int code : sModLFO_UI_TYPES)
        EXPECT_EQ (sModSrc2LFOwaveform.count (code), 1u) << code;
}
