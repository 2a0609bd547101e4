/*
 * Drives a PresetLibrary directly against a fake control that records the saves, restores and
 * program list changes asked of it. The base fixture empties the preset folders and chooses a
 * cloud folder first, then the library is built and scans them. Tests put texts or files in place,
 * call the library, and compare the fake's records with what the library and the folders hold
 * afterwards.
 */
#include "presets/PresetTestSupport.h"
#include "support/FakePluginControl.h"

#include <future>

// The preset library against a stand-in for the processor: what it asks of the
// plug-in, and when it publishes what it did.
class PresetLibraryAlone : public PresetFolders
{
protected:
    FakePluginControl control;
    // Built from control, so it must stay declared after it.
    PresetLibrary library { control, juce::AudioProcessor::wrapperType_Undefined };

    PresetLibraryAlone() { library.scanPresetFolders(); }
};

TEST_F (PresetLibraryAlone, SaveRecordsTheNewTextsAndPublishesThemOnlyOnceTheFileIsWritten)
{
    library.restoreTexts ({ "Old", "old comment", "old author" });
    // Kept outside the callback because the future of std::async waits for its task when
    // destroyed: a local one would hang the save if the reader were blocked until the save ends.
    std::future<PresetTexts> seenDuringSave;
    control.duringSave = [&]
    {
        // Another thread must get an answer while the record is made and written.
        seenDuringSave = std::async (std::launch::async, [&] { return library.getPresetTexts(); });
        ASSERT_EQ (seenDuringSave.wait_for (std::chrono::seconds (2)), std::future_status::ready);
    };

    const juce::String author = "Ana", comment = "bright";
    library.writeUserPreset ("Lead", &author, &comment);

    ASSERT_EQ (control.saves.size(), 1u);
    EXPECT_EQ (control.saves[0].name, "Lead");
    EXPECT_EQ (control.saves[0].comment, "bright");
    EXPECT_EQ (control.saves[0].madeBy, "Ana");
    EXPECT_EQ (seenDuringSave.get().name, "Old");
    EXPECT_EQ (cloudDir().getChildFile ("Lead.json").loadFileAsString(), "{\"currentUserPreset\": \"Lead\"}");
    EXPECT_EQ (library.getPresetTexts().comment, "bright");
    EXPECT_EQ (library.getCurrentPresetIndex(), 0);
}

TEST_F (PresetLibraryAlone, FailedSaveKeepsTheTextsAndTheList)
{
    library.restoreTexts ({ "Old", "old comment", "old author" });
    ASSERT_TRUE (cloudDir().getChildFile ("Busy.json").createDirectory()); // a folder where the file would go

    const juce::String comment = "new";
    library.writeUserPreset ("Busy", nullptr, &comment);

    // The record is requested before the file write fails, so one save is seen although nothing is
    // published.
    EXPECT_EQ (control.saves.size(), 1u);
    EXPECT_EQ (library.getPresetTexts().name, "Old");
    EXPECT_EQ (library.getPresetTexts().comment, "old comment");
    EXPECT_TRUE (library.getUserPresets().empty());
}

TEST_F (PresetLibraryAlone, PresetsRestoreWithoutMidiSettingsAndTheDefaultWithThem)
{
    writeFile (cloudDir().getChildFile ("A.json"), "{\"a\": 1}");
    writeFile (cloudDir().getChildFile ("QuillfenDefault.json"), "{\"d\": 1}");
    library.scanPresetFolders();

    library.loadUserPreset ("A", 1);
    EXPECT_EQ (control.programListChanges, 0) << "the host chose it";
    EXPECT_EQ (library.loadingUserPreset, 0);
    library.loadUserPreset ("A", 0);
    EXPECT_EQ (control.programListChanges, 1);
    EXPECT_EQ (library.loadingUserPreset, 1) << "the state restore clears it";
    library.loadDefault();

    // The prefix shows which kind of restore the library asked for.
    EXPECT_EQ (control.restores, (std::vector<juce::String> { "preset:{\"a\": 1}", "preset:{\"a\": 1}", "state:{\"d\": 1}" }));
    EXPECT_EQ (library.getCurrentPresetIndex(), -1);
}
