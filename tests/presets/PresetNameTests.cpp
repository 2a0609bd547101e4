/*
 * Checks how preset names map to files, from the name check through saving, listing, loading,
 * removing and the factory copy. A ":" in a name groups presets, and its file holds U+A789
 * instead, while files with a plain ":" must still work. Tests that use real files write them
 * before they build a processor, or rescan afterwards, because the list comes from a scan. Records
 * differ in their input gain, so the gain read back tells which file was loaded or written. A
 * second processor on the same folders shows what survives on disk alone.
 */
#include "presets/PresetTestSupport.h"

// Preset names and their files are portable: every name that can be saved is a valid
// file name on Linux, macOS and Windows, and a folder written on one system lists and
// loads the same on the others.

namespace
{
// A grouped name's file as saves write it, with U+A789 for each ":".
juce::String groupedFileName (const char* name)
{
    // For example "Pads:Slow:Dark" has both colons replaced before ".json" is added. The folder
    // suffix ".local" is no part of a file name, so callers leave it out.
    return juce::String::fromUTF8 (name).replace (":", juce::String::charToString ((juce::juce_wchar) 0xa789)) + ".json";
}
} // namespace

TEST (PresetNameCheck, RefusesWhatWindowsCannotStoreAndAcceptsTheRest)
{
    struct Case { const char* name; bool safe; };
    // Some literals are split in two, as in "a\x7f" "b", because a hex escape takes in every hex
    // digit that follows: unsplit, the "b" would become part of the escape. The same holds for the
    // "e" after "\xa9".
    const Case cases[] {
        { "", false },
        // Characters no Windows file name holds, and the mark that stands for ":" in files.
        { "a<b", false }, { "a>b", false }, { "a\"b", false }, { "a/b", false }, { "a\\b", false },
        { "a|b", false }, { "a?b", false }, { "a*b", false }, { "Pads\xea\x9e\x89Slow", false },
        // Control characters.
        { "a\tb", false }, { "a\nb", false }, { "\x01", false }, { "a\x1f", false }, { "a\x7f" "b", false },
        // A final dot or space, which Windows drops.
        { ".", false }, { "..", false }, { "Lead.", false }, { "Lead ", false }, { "Pads:Slow.", false },
        // Device names, in any case and with any extension, alone or as a group part.
        { "CON", false }, { "con", false }, { "Prn", false }, { "AUX", false }, { "nul", false },
        { "COM1", false }, { "com9", false }, { "LPT1", false }, { "lPt9", false },
        { "con.txt", false }, { "NUL.x", false }, { "Aux.tar.gz", false }, { "CON .txt", false },
        { "CON:Slow", false }, { "Pads:nul", false }, { "Pads:Com3.x:Dark", false }, { "con.local", false },
        // Ordinary names, including the ones that only look like device names.
        { "Lead", true }, { "Pads:Slow", true }, { "Pads:Slow:Dark", true }, { "Lead.local", true },
        { "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e", true }, { "\xe9\x9f\xb3\xe8\x89\xb2", true }, { "50% Wet + more!", true },
        { ".hidden", true }, { "Pads.Slow", true }, { " Lead", true }, { "COM10", true }, { "LPT0", true },
        { "COM", true }, { "CONSOLE", true }, { "Nully", true }, { "Pads:Console", true }, { "AUX-Send", true },
    };
    // The names hold UTF-8 bytes, so they are converted explicitly; the plain juce::String
    // constructor expects ASCII. The raw name goes into the message, since the loop gives no other
    // hint which case failed.
    for (const auto& c : cases)
        EXPECT_EQ (PresetFiles::isSafeName (juce::String::fromUTF8 (c.name)), c.safe) << '"' << c.name << '"';
}

//==============================================================================
using PresetNameFiles = PresetFolders;

TEST_F (PresetNameFiles, GroupedNamesAreSavedWithTheFileMarkAndReadBackWithTheirColons)
{
    auto p = makeProcessor();
    p->setParameterValue (ParamIndex::InGain, 4.0f);
    // The ".local" ending sends a preset to the local folder and is dropped from its file name, so
    // "Keys:Warm.local" becomes the marked form of "Keys:Warm" plus ".json" there. The other two
    // go to the cloud folder.
    for (const char* name : { "Pads:Slow:Dark", "Lead", "Keys:Warm.local" })
        ASSERT_TRUE (p->getPresetLibrary().writeUserPreset (name, nullptr, nullptr)) << name;

    EXPECT_TRUE (cloudDir().getChildFile (groupedFileName ("Pads:Slow:Dark")).existsAsFile());
    EXPECT_TRUE (cloudDir().getChildFile ("Lead.json").existsAsFile());
    EXPECT_TRUE (localDir().getChildFile (groupedFileName ("Keys:Warm")).existsAsFile());
    for (const auto& folder : { cloudDir(), localDir() })
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            EXPECT_FALSE (file.getFileName().containsChar (':')) << file.getFileName();

    // A new processor has only the files to go by, so this proves that the mark turns back into
    // ":" and that local presets get their ".local" ending again.
    auto again = makeProcessor();
    EXPECT_EQ (listed (*again), (std::vector<juce::String> { "Keys:Warm.local", "Lead", "Pads:Slow:Dark" }));
    EXPECT_EQ (again->loadUserPreset ("Pads:Slow:Dark", 0), 0);
    EXPECT_FLOAT_EQ (inGain (*again), 4.0f);
    EXPECT_EQ (again->getFullPathOfPreset ("Pads:Slow:Dark"), cloudDir().getChildFile (groupedFileName ("Pads:Slow:Dark")).getFullPathName());
}

// Files that earlier builds wrote keep the ":" in their names.
TEST_F (PresetNameFiles, EarlierGroupFilesListOnceAndTheNewFormWins)
{
    SKIP_WHERE_FILE_NAMES_CANNOT_HOLD_COLONS();
    writeFile (cloudDir().getChildFile ("Pads:Slow.json"), recordWithGain (1));
    // Both forms of one preset, with gains 2 and 3: the single list entry must load 3, the gain of
    // the marked file.
    writeFile (cloudDir().getChildFile ("Pads:Both.json"), recordWithGain (2));
    writeFile (cloudDir().getChildFile (groupedFileName ("Pads:Both")), recordWithGain (3));
    auto p = makeProcessor();

    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Pads:Both", "Pads:Slow" }));
    EXPECT_EQ (p->loadUserPreset ("Pads:Slow", 0), 0);
    EXPECT_FLOAT_EQ (inGain (*p), 1.0f);
    EXPECT_EQ (p->loadUserPreset ("Pads:Both", 0), 0);
    EXPECT_FLOAT_EQ (inGain (*p), 3.0f);
}

TEST_F (PresetNameFiles, TheCloudFolderReportReadsBothForms)
{
    auto p = makeProcessor();
    const auto cloud = cloudDir().getFullPathName();
    // Only paths are handed over and none of these files is created, so the test also runs where
    // file names cannot hold a colon. Three paths give two entries, because both forms of
    // "Pads:Slow" lead to one name.
    p->getPresetLibrary().rebuildCloudPresetList ({ (cloud + "/Keys:Old.json").toStdString(),
                                                    (cloud + "/Pads:Slow.json").toStdString(),
                                                    (cloud + "/" + groupedFileName ("Pads:Slow")).toStdString() });
    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Keys:Old", "Pads:Slow" }));
}

TEST_F (PresetNameFiles, SavingOverAnEarlierGroupFileLeavesOnlyTheNewForm)
{
    SKIP_WHERE_FILE_NAMES_CANNOT_HOLD_COLONS();
    writeFile (cloudDir().getChildFile ("Pads:Slow.json"), recordWithGain (1));
    auto p = makeProcessor();
    // Loading makes this the current preset, which is the one saveCurrentPreset writes to.
    ASSERT_EQ (p->loadUserPreset ("Pads:Slow", 0), 0);
    p->setParameterValue (ParamIndex::InGain, 6.0f);

    ASSERT_TRUE (p->saveCurrentPreset());
    EXPECT_FALSE (cloudDir().getChildFile ("Pads:Slow.json").exists());
    EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (cloudDir().getChildFile (groupedFileName ("Pads:Slow")))["In Gain"], 6.0);
    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Pads:Slow" }));

    // A save that cannot be written keeps the earlier file: the preset is never lost.
    writeFile (cloudDir().getChildFile ("Pads:Fast.json"), recordWithGain (1));
    // writeFile creates parent folders, so the path of the new form becomes a folder with a file
    // inside, and the save cannot put its own file there.
    writeFile (cloudDir().getChildFile (groupedFileName ("Pads:Fast")).getChildFile ("in the way"), "x");
    // The files for "Pads:Fast" appeared after the processor's own scan, so the library must look
    // again before it can know the earlier form.
    p->getPresetLibrary().scanPresetFolders();
    EXPECT_FALSE (p->getPresetLibrary().writeUserPreset ("Pads:Fast", nullptr, nullptr));
    EXPECT_EQ (cloudDir().getChildFile ("Pads:Fast.json").loadFileAsString(), recordWithGain (1));
}

TEST_F (PresetNameFiles, RemovingTakesWhicheverFormThePresetHas)
{
    SKIP_WHERE_FILE_NAMES_CANNOT_HOLD_COLONS();
    struct Case { const char* name; std::vector<juce::String> files; };
    const Case cases[] {
        { "earlier form", { "Pads:Slow.json" } },
        { "new form", { groupedFileName ("Pads:Slow") } },
        { "both forms", { "Pads:Slow.json", groupedFileName ("Pads:Slow") } },
    };
    // The cases share one cloud folder. Each must leave it empty, or the next would start with
    // files it did not write.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const auto& file : c.files)
            writeFile (cloudDir().getChildFile (file), recordWithGain (1));
        auto p = makeProcessor();
        ASSERT_EQ (p->loadUserPreset ("Pads:Slow", 0), 0);

        EXPECT_TRUE (p->removeCurrentPreset());
        // Folders are counted as well as files, so nothing may be left behind under either form.
        EXPECT_EQ (cloudDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_TRUE (listed (*p).empty());
        // A fresh scan would list the preset again if just one of two forms had been removed.
        EXPECT_TRUE (listed (*makeProcessor()).empty());
    }
}

TEST_F (PresetNameFiles, FactoryCopyAddsNoSecondFileForAPresetTheUserHas)
{
    SKIP_WHERE_FILE_NAMES_CANNOT_HOLD_COLONS();
    const auto factory = base().getChildFile ("Application Support/Factory"); // emptied for every test
    // Factory records have gain 8 and the user's have gain 1, so an overwritten user file would
    // show. "Chorus:Wide" meets a user file that differs in both case and colon form, and still
    // counts as already there.
    writeFile (factory.getChildFile (groupedFileName ("Chorus:Doubler")), recordWithGain (8));
    writeFile (factory.getChildFile (groupedFileName ("Chorus:Wide")), recordWithGain (8));
    writeFile (factory.getChildFile (groupedFileName ("Phaser:Jet")), recordWithGain (8));
    writeFile (cloudDir().getChildFile ("Chorus:Doubler.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("chorus:wide.json"), recordWithGain (1));
    auto p = makeProcessor();
    p->getPresetLibrary().setFactoryPresetDir (factory);

    p->copyFactoryPresets();

    // Upper case sorts before lower case, which puts "chorus:wide" last. The three files are the
    // user's two and the copied "Phaser:Jet".
    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Chorus:Doubler", "Phaser:Jet", "chorus:wide" }));
    EXPECT_EQ (cloudDir().getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_EQ (cloudDir().getChildFile ("Chorus:Doubler.json").loadFileAsString(), recordWithGain (1));
    EXPECT_TRUE (cloudDir().getChildFile (groupedFileName ("Phaser:Jet")).existsAsFile());
}

//==============================================================================
// Windows and macOS take two names that differ only in case for one file name.
using PresetNameCase = PresetFolders;

TEST_F (PresetNameCase, ANewNameThatDiffersOnlyInCaseSavesOverThatPresetAndExistingTwinsStay)
{
    writeFile (cloudDir().getChildFile ("Lead.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile (groupedFileName ("Pads:Slow")), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("Solo.json"), recordWithGain (1));
    auto p = makeProcessor();
    // "Solo" is made current so that the saves below go to presets other than the current one.
    ASSERT_EQ (p->loadUserPreset ("Solo", 0), 0);
    p->setParameterValue (ParamIndex::InGain, 5.0f);

    // "LEAD" finds the listed "Lead" and writes to its file, so the old spelling stays and the
    // file count remains 3. The grouped name below does the same through its marked file.
    EXPECT_TRUE (p->getPresetLibrary().writeUserPreset ("LEAD", nullptr, nullptr));
    EXPECT_TRUE (p->getPresetLibrary().writeUserPreset ("pads:slow", nullptr, nullptr));

    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Lead", "Pads:Slow", "Solo" }));
    EXPECT_EQ (cloudDir().getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (cloudDir().getChildFile ("Lead.json"))["In Gain"], 5.0);
    EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (cloudDir().getChildFile (groupedFileName ("Pads:Slow")))["In Gain"], 5.0);
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "Solo") << "saving over a listed preset keeps the current one";

    // The local folder is another folder: its names do not clash with the cloud's.
    EXPECT_TRUE (p->getPresetLibrary().writeUserPreset ("lead.local", nullptr, nullptr));
    EXPECT_TRUE (localDir().getChildFile ("lead.json").existsAsFile());

    // A Linux folder may hold such twins already; each stays a preset of its own.
   #if ! JUCE_WINDOWS
    writeFile (cloudDir().getChildFile ("lead.json"), recordWithGain (2));
    // Built after the twin file is written, so its scan finds both spellings.
    auto twins = makeProcessor();
    EXPECT_EQ (listed (*twins), (std::vector<juce::String> { "Lead", "Pads:Slow", "Solo", "lead", "lead.local" }));
    for (const auto& [name, gain] : { std::pair { "Lead", 5.0f }, std::pair { "lead", 2.0f } })
    {
        ASSERT_EQ (twins->loadUserPreset (name, 0), 0);
        EXPECT_FLOAT_EQ (inGain (*twins), gain) << name;
    }
    twins->setParameterValue (ParamIndex::InGain, 7.0f);
    // An exact match comes before one that differs in case: "lead" takes the new gain 7 while
    // "Lead" keeps the 5 saved earlier.
    EXPECT_TRUE (twins->getPresetLibrary().writeUserPreset ("lead", nullptr, nullptr));
    EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (cloudDir().getChildFile ("lead.json"))["In Gain"], 7.0);
    EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (cloudDir().getChildFile ("Lead.json"))["In Gain"], 5.0);
   #endif
}
