/*
 * Checks the conversion between parameter values and their texts in both directions, each steered
 * by the text kind in a parameter's table row. Fixed cases pin the wording shown and the spellings
 * accepted, then a sweep over the rows and a pass over the menu names check that the two
 * directions agree. The last test goes through the host's parameter objects, which use values from
 * 0 to 1 and may limit the text's length.
 */
#include "params/MusicalTables.h"
#include "params/ParameterText.h"
#include "support/ProcessorFixture.h"

namespace
{
juce::String textOf (int index, float value)
{
    // at() throws for an index without a row, so a mistyped case fails instead of using some other
    // kind.
    return valueToText (sParameterDefs.at (index).text, value);
}

// The result is in the parameter's own units, such as Hz or ms, not on the host's 0 to 1 scale.
float valueOf (int index, const juce::String& text)
{
    return textToValue (sParameterDefs.at (index).text, text);
}
} // namespace

TEST (ParameterText, ShowsEveryKindReadably)
{
    namespace P = ParamIndex;
    // Output destinations are rounded, so 2.6 shows code 3, TREMOLO, while the phaser mode is
    // truncated and 1.9 still shows code 1. A waveform's blend is its distance from the half: 9.2
    // is 0.3 below 9.5, giving 30% of the previous waveform, and 9.8 gives 30% of the next. The
    // first and last have no neighbour on their outer side and show the plain name. A pan of 0.04
    // rounds to 0.0 and therefore shows as the centre.
    const struct { int index; float value; const char* text; } cases[] {
        // switches: on above 0.5, whatever the range
        { P::Phaser_On, 0.0f, "Off" }, { P::Phaser_On, 1.0f, "On" }, { P::TrueStereo, 0.5f, "Off" },
        { P::TrueStereo, 100.0f, "On" },
        // codes, rounded or truncated as their readers take them; a code without a name is its number
        { P::Wah_OutDest, 0.0f, "MIX" }, { P::Wah_OutDest, 1.0f, "CHORUS" }, { P::Wah_OutDest, 4.0f, "PHASER" },
        { P::Wah_OutDest, 2.6f, "TREMOLO" }, { P::Wah_OutDest, 2.0f, "2" }, { P::Chorus_OutDest, 1.0f, "1" },
        { P::Trem_OutDest, 0.0f, "MIX" }, { P::PhaserMode, 2.0f, "Normal" }, { P::PhaserMode, 1.9f, "Low Extend" },
        { P::Phaser_FreqRange, 0.0f, "ALL" }, { P::Phaser_FreqRange, 3.7f, "HIGH" }, { P::Wah_Mode, 2.0f, "High-pass" },
        { P::Wah_Src, 9.0f, "SIDE ENV-SENS" }, { P::Wah_Src, 3.0f, "3" }, { P::Trem_Mode, 1.2f, "Ring" },
        { P::Mod1Dest, 16.0f, "Chorus Time" }, { P::Mod2Dest, 16.0f, "16" }, { P::Mod1Dest, 7.6f, "Phaser Rate" },
        { P::Mod2Dest, 100.0f, "100" },
        // beat fractions
        { P::Wah_LFOFrac, 0.0f, "Free" }, { P::Wah_LFOFrac, 8.0f, "1/4" }, { P::LFO2Frac, 12.0f, "1/8 tr" },
        { P::Trem_LFOFrac, 7.6f, "1/4" }, { P::Chorus_LFOFrac, 18.0f, "18" }, { P::Chorus_LFOFrac, 21.0f, "21" },
        // waveforms: id + 0.5 is pure, the fraction blends in a neighbour of the selector order
        { P::Chorus_Wave, 9.5f, "Triangle" }, { P::Chorus_Wave, 9.2f, "Triangle + 30% Saw down" },
        { P::Chorus_Wave, 9.8f, "Triangle + 30% Square" }, { P::Trem_Wave, 0.0f, "Sine" }, { P::Trem_Wave, 6.9f, "Pulse" },
        { P::Wah_LFO_Wave, 1.2f, "Hard square + 30% Sine" }, { P::Phaser_LFOWave, 5.5f, "5.50" },
        { P::Phaser_Q_LFOWave, 100.0f, "100.00" },
        // modulation sources: codes in the source selector order
        { P::Mod1Source, 4.5f, "Triangle" }, { P::Mod1Source, 4.2f, "Triangle + 30% Saw down" },
        { P::Mod1Source, 0.2f, "Sine" }, { P::Mod1Source, 7.9f, "Random + 40% Pulse" }, { P::Mod1Source, 8.0f, "Sidechain" },
        { P::Mod2Source, 8.3f, "8.30" }, { P::Mod2Source, 9.0f, "MIDI" }, { P::Mod2Source, 6.5f, "Noise" },
        // numbers with units
        { P::Wah_Freq, 2500.0f, "2500.0 Hz" }, { P::Chorus_LP, 20000.0f, "20000 Hz" }, { P::Trem_HarmFreq, 0.0f, "0.0 Hz" },
        { P::Phaser_Rate, 0.4f, "0.40 Hz" }, { P::LFO2Freq, 400.0f, "400.00 Hz" }, { P::Chorus_Time, 20.0f, "20.00 ms" },
        { P::Wah_EnvRelease, 1000.0f, "1000.00 ms" }, { P::InGain, -3.0f, "-3.0 dB" }, { P::Wah_EnvThresh, -60.0f, "-60.0 dB" },
        { P::DryWet, 100.0f, "100.0 %" }, { P::Phaser_Am, -100.0f, "-100.0 %" }, { P::SlewRate, 7.0f, "7.0 %" },
        { P::BPM, 120.0f, "120.0 BPM" }, { P::Wah_Reson, 7.0f, "7.00" }, { P::Wah_EnvSens, 0.5f, "0.500" },
        { P::Phaser_NrPoles, 2.6f, "3" },
        // pans
        { P::Wah_Pan_LR, 0.0f, "C" }, { P::Wah_Pan_LR, 0.04f, "C" }, { P::Chorus_Pan_LR, -50.0f, "50.0 L" },
        { P::Trem_Pan_LR, 100.0f, "100.0 R" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textOf (c.index, c.value), c.text) << xgetParameterName (c.index) << " " << c.value;
}

TEST (ParameterText, ReadsTypedTexts)
{
    namespace P = ParamIndex;
    // Units are converted to those of the row, so "1.2 kHz" gives 1200 and "0.5 s" gives 500 ms. A
    // bare number for a menu or beat fraction is its code: "8" means fraction 8, a quarter note,
    // and not an eighth. A 50% blend upwards from 9.5 would reach 10, the next waveform's id, so
    // it stops at 9.999. A blend with a waveform that is not a neighbour cannot be stored and
    // gives the pure 9.5. "Sidechain" gives 8.5, which truncates to code 8.
    const struct { int index; const char* text; float value; } cases[] {
        { P::Phaser_On, "On", 1.0f }, { P::Phaser_On, " off ", 0.0f }, { P::TrueStereo, "ON", 1.0f }, { P::Wah_On, "1", 1.0f },
        { P::Wah_LFOFrac, "1/4", 8.0f }, { P::Wah_LFOFrac, "1/8 TR", 12.0f }, { P::Wah_LFOFrac, "1/4d", 7.0f },
        { P::Wah_LFOFrac, "free", 0.0f }, { P::Wah_LFOFrac, "4 Bars", 1.0f }, { P::Wah_LFOFrac, "8", 8.0f },
        { P::Wah_Freq, "250 Hz", 250.0f }, { P::Wah_Freq, "250", 250.0f }, { P::Wah_Freq, "1.2 kHz", 1200.0f },
        { P::Chorus_LP, "2k", 2000.0f }, { P::Phaser_Rate, ".5hz", 0.5f },
        { P::InGain, "-3 dB", -3.0f }, { P::OutGain, "+3dB", 3.0f }, { P::Trem_Thresh, "-40", -40.0f },
        { P::Chorus_Time, "12 ms", 12.0f }, { P::Wah_EnvRelease, "0.5 s", 500.0f },
        { P::DryWet, "50 %", 50.0f }, { P::DryWet, "50%", 50.0f }, { P::BPM, "96 bpm", 96.0f },
        { P::Phaser_NrPoles, "4", 4.0f },
        { P::Wah_Pan_LR, "C", 0.0f }, { P::Wah_Pan_LR, "30 L", -30.0f }, { P::Wah_Pan_LR, "L30", -30.0f },
        { P::Wah_Pan_LR, "R 20", 20.0f }, { P::Wah_Pan_LR, "-40", -40.0f }, { P::Wah_Pan_LR, "left", -100.0f },
        { P::Wah_OutDest, "tremolo", 3.0f }, { P::Chorus_OutDest, "Phaser", 4.0f },
        { P::Wah_Src, "side env-sens", 9.0f }, { P::Wah_Src, "SIDE ENV SENS", 9.0f }, { P::Wah_Src, "midi cc+lfo", 8.0f },
        { P::Wah_Src, "3", 3.0f }, { P::PhaserMode, "low extend", 1.0f }, { P::Wah_Mode, "bandpass", 1.0f },
        { P::Trem_Mode, "Harmonic", 2.0f }, { P::Mod1Dest, "wah freq", 15.0f }, { P::Mod2Dest, "off", 0.0f },
        { P::Chorus_Wave, "triangle", 9.5f }, { P::Chorus_Wave, "Triangle + 30% Saw down", 9.2f },
        { P::Chorus_Wave, "triangle+30%square", 9.8f }, { P::Chorus_Wave, "Triangle + 50% Square", 9.999f },
        { P::Chorus_Wave, "Triangle + 30% Sine", 9.5f }, { P::Chorus_Wave, "9.25", 9.25f },
        { P::Mod1Source, "Sidechain", 8.5f }, { P::Mod1Source, "saw down", 2.5f }, { P::Mod1Source, "Sine + 20% Saw down", 0.7f },
        // neither a name nor a number: 0, as the framework's own parser gives
        { P::Wah_Freq, "loud", 0.0f }, { P::Wah_Src, "nan", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (valueOf (c.index, c.text), c.value, 1e-4f) << xgetParameterName (c.index) << " \"" << c.text << "\"";
}

// A text read back shows the same text again, so typing what a host shows changes nothing
// that the host shows. The ends and the default of each row, and a sweep across its range.
TEST (ParameterText, ReadsBackWhatItShowsForEveryRow)
{
    for (const auto& [index, def] : sParameterDefs)
    {
        // The ends and the default are listed here, so the loop below adds only the 399 points
        // between the ends.
        std::vector<float> values { def.minValue, def.defaultValue, def.maxValue };
        for (int step = 1; step < 400; ++step)
            values.push_back (def.minValue + (def.maxValue - def.minValue) * (float) step / 400.0f);

        for (float value : values)
        {
            const auto text = valueToText (def.text, value);
            const float read = textToValue (def.text, text);
            EXPECT_TRUE (read >= def.minValue && read <= def.maxValue) << def.name << " \"" << text << "\" " << read;
            // Texts are compared instead of values because the display rounds: 2500.04 Hz shows as
            // "2500.0 Hz" and reads back as 2500, which shows the same text. The limit keeps the
            // second conversion inside the row's range even when the check above has failed.
            EXPECT_EQ (valueToText (def.text, juce::jlimit (def.minValue, def.maxValue, read)), text) << def.name << " " << value;
        }
    }
}

// Every menu name reads back as its own code, so no two names of one menu collide.
TEST (ParameterText, MenuNamesAreTheirCodesTexts)
{
    // Each effect and each modulator has its own list, as the same code may have a name in one and
    // none in another: 16 is "Chorus Time" for the first modulator but has no name for the second.
    const struct { TextKind kind; const NamedCodes& names; } menus[] {
        { TextKind::phaserMode, sPhaserModeNames }, { TextKind::phaserRange, sPhaserRangeNames },
        { TextKind::wahMode, sWahModeNames }, { TextKind::wahSource, sWahSourceNames },
        { TextKind::tremoloMode, sTremoloModeNames }, { TextKind::wahOut, sOutDestNames[wahEffect] },
        { TextKind::chorusOut, sOutDestNames[chorusEffect] }, { TextKind::phaserOut, sOutDestNames[phaserEffect] },
        { TextKind::tremoloOut, sOutDestNames[tremoloEffect] }, { TextKind::mod1Dest, sModDestNames[0] },
        { TextKind::mod2Dest, sModDestNames[1] },
    };
    for (const auto& menu : menus)
        for (const auto& [code, name] : menu.names)
        {
            // Whole codes give the same result whether a kind rounds or truncates, so one loop
            // serves all these menus.
            EXPECT_EQ (valueToText (menu.kind, (float) code), name);
            EXPECT_EQ (textToValue (menu.kind, name), (float) code) << name;
        }

    // A fraction name contains digits, so it has to be matched as a name before it is tried as a
    // number; "1/4" must give 8 and not 1.
    for (const auto& [number, name] : sBeatFractionNames)
        EXPECT_EQ (textToValue (TextKind::beatFraction, name), (float) number) << name;

    const auto items = menuItems (sOutDestNames[wahEffect]);
    EXPECT_STREQ (items.back().first, "TREMOLO");
    // The number paired with a menu item is not the parameter's code: TREMOLO has 4 here but code
    // 3 as a value, so the two must not be mixed up.
    EXPECT_EQ (items.back().second, 4);
}

// What a host's generic editor and automation lanes see through the parameter objects.
using HostParameterText = ProcessorFixture;

TEST_F (HostParameterText, ShowsAndReadsTexts)
{
    // Indexing with ParamIndex relies on the parameters having been added to the processor in
    // index order.
    const auto& parameters = processor->getParameters();
    auto* dryWet = parameters[ParamIndex::DryWet];
    auto* phaserOn = parameters[ParamIndex::Phaser_On];
    auto* chorusFrac = parameters[ParamIndex::Chorus_LFOFrac];
    auto* wahSource = parameters[ParamIndex::Wah_Src];

    // The host passes a position between 0 and 1, which becomes a value in the row's range before
    // it is formatted.
    EXPECT_EQ (dryWet->getText (1.0f, 64), "100.0 %");
    EXPECT_EQ (dryWet->getCurrentValueAsText(), "100.0 %");
    EXPECT_EQ (phaserOn->getText (0.0f, 64), "Off");
    EXPECT_FLOAT_EQ (phaserOn->getValueForText ("On"), 1.0f);
    // Fraction 8 in a range from 0 to 100 is 0.08 on the host's scale.
    EXPECT_FLOAT_EQ (chorusFrac->getValueForText ("1/4"), 0.08f);
    EXPECT_FLOAT_EQ (dryWet->getValueForText ("250"), 1.0f) << "a typed value beyond the range is limited to it";

    // Hosts with short displays get the start of the text.
    EXPECT_EQ (wahSource->getText (0.05f, 8), "SIDE ENV");
    // A length of 0 means no limit, not an empty text.
    EXPECT_EQ (wahSource->getText (0.05f, 0), "SIDE ENV-THRESH");
}
