/*
 * Drives MidiControl directly, with no processor around it. One test sends messages in and checks
 * that parameters and presets change only once pump() has run the message loop. The others compare
 * the live settings fields with the stored preferences after setters, restores and keepSettings.
 */
#include "midi/MidiControl.h"
#include "presets/PresetTestSupport.h"
#include "support/FakePluginControl.h"

// The MIDI input against a stand-in for the processor: controllers reach the
// parameters and program changes the preset library, on the message thread.
class MidiControlAlone : public PresetFolders
{
protected:
    FakePluginControl control;
    PresetLibrary presets { control, juce::AudioProcessor::wrapperType_Undefined };
    std::atomic<int> instances { 1 };
    // Declared last because it is built from the three members above, and so it is also destroyed
    // before them.
    MidiControl midi { control, presets, instances };

    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }
};

TEST_F (MidiControlAlone, ControllersSetParametersAndProgramChangesLoadPresets)
{
    // The 3 after ".midi" is what program change 3 looks for in mode 2. The file must exist before
    // the scan for the library to list it.
    writeFile (cloudDir().getChildFile ("Pads.midi3.json"), "{\"p\": 3}");
    presets.scanPresetFolders();
    midi.midiCCReceiveMode = 1;
    midi.midiProgChangeMode = 2; // by the number in the name

    midi.midiReceiveCallback (0xB0, 0, 102, 127); // dry/wet
    midi.midiReceiveCallback (0xC0, 0, 3, 0);
    EXPECT_EQ (control.values[ParamIndex::DryWet], 0.0f) << "handled on the message thread only";
    pump();

    EXPECT_EQ (control.values[ParamIndex::DryWet], sParameterDefs.at (ParamIndex::DryWet).maxValue);
    EXPECT_EQ (control.restores, (std::vector<juce::String> { "preset:{\"p\": 3}" }));
    EXPECT_EQ (presets.getPresetTexts().name, "Pads.midi3");
}

TEST_F (MidiControlAlone, KeptSettingsReturnAfterARestoreAndInTheirPreferences)
{
    midi.setMidiProgChangeMode (2);
    const auto kept = midi.getSettings();
    // Replaces mode 2 with 0 in the preference as well as in the instance, so keepSettings has
    // both to put back.
    midi.restoreSettings ({ 5, 0, 0, 1 });
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiProgChangeMode"), 0);

    midi.keepSettings (kept);
    EXPECT_EQ (midi.midiChannel, kept.channel);
    EXPECT_EQ (midi.midiProgChangeMode, 2);
    EXPECT_EQ (midi.midiReceiveFromDAW, 0);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiProgChangeMode"), 2);
}

TEST_F (MidiControlAlone, OnlySettingsTheSettingsPageOffersAreStored)
{
    // Offered values are stored first, so that 1, 3 and 1 still being there at the end shows that
    // the later calls wrote nothing.
    midi.setMidiProgChangeMode (1);
    midi.setMidiChannel (3);
    midi.setMidiCCReceiveMode (1);

    // A state record may carry any number; the instance uses it but does not store it.
    for (const auto& [mode, channel] : { std::pair { 7, 16 }, std::pair { -3, -2 } })
    {
        midi.setMidiProgChangeMode (mode);
        midi.setMidiChannel (channel);
        midi.setMidiCCReceiveMode (mode);
        EXPECT_EQ (midi.midiProgChangeMode, mode);
    }
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiProgChangeMode"), 1);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiChannel"), 3);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiCCReceiveMode"), 1);
}
