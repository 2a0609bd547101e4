/*
 * Drives the processor's preset functions against real files in a synced ("cloud") folder and a
 * local one, then checks the list, the current preset, the parameters and what is on disk. Most
 * tests write their files first, because a processor lists the files it finds when it is made, and
 * then read results back through the preset library, the program functions or the files' JSON.
 * Where files must be told apart, their records carry different In Gain values, so the gain after
 * a load shows which file was read. The suite names are aliases of one fixture, so they group the
 * tests without changing the setup.
 */
#include "presets/PresetTestSupport.h"

#include <sys/stat.h>
#include <thread>

namespace
{
// Stands in for the host. JUCE calls audioProcessorChanged when a processor updates the host
// display, so the counter holds the number of such notices. Parameter changes come through the
// other callback and are left out, otherwise the parameters set by a load would add to the count.
struct HostDisplayCounter : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++changes; }
};
} // namespace

using PresetList = PresetFolders;

// An empty list still has to answer a host: the count is 0, the current program is reported as 0
// rather than the library's own -1, and index 0 gives an empty name.
TEST_F (PresetList, NoPresetFilesGiveAnEmptyProgramList)
{
    auto p = makeProcessor();
    EXPECT_TRUE (p->getPresetLibrary().isCloudEnabled()); // the chosen synced folder
    EXPECT_TRUE (p->getPresetLibrary().getUserPresets().empty());
    EXPECT_EQ (p->getNumPrograms(), 0);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (p->getProgramName (0), "");

    // Stepping with nothing listed must leave the name empty instead of indexing into an empty
    // list.
    p->loadNextUserPreset();
    p->loadPrevUserPreset();
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "");
}

// Capitals sort before small letters, so Zed comes before apple, and Lead comes before Lead.local,
// which it begins. Default presets, files without the .json extension and files in subfolders stay
// out of the list.
TEST_F (PresetList, ListsBothFoldersInStringOrderWithLocalSuffix)
{
    writeFile (cloudDir().getChildFile ("Lead.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("apple.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("Zed.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("QuillfenDefault.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("notes.txt"), "x");
    writeFile (cloudDir().getChildFile ("deeper/Hidden.json"), recordWithGain (1));
    // The same file name as in the cloud folder but with gain 2 instead of 1. The suffix exists
    // only in the preset's name, not in the file name.
    writeFile (localDir().getChildFile ("Lead.json"), recordWithGain (2));
    writeFile (localDir().getChildFile ("QuillfenDefault.json"), recordWithGain (2));

    auto p = makeProcessor();
    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Lead", "Lead.local", "Zed", "apple" }));
    EXPECT_EQ (p->getProgramName (1), "Lead.local");
    // Four entries have the indices 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ (p->getProgramName (4), "");
    EXPECT_EQ (p->getProgramName (-1), "");

    // Each name loads its own file.
    EXPECT_EQ (p->loadUserPreset ("Lead.local", 0), 0);
    EXPECT_FLOAT_EQ (inGain (*p), 2.0f);
    EXPECT_EQ (p->loadUserPreset ("Lead", 0), 0);
    EXPECT_FLOAT_EQ (inGain (*p), 1.0f);
}

//==============================================================================
using DefaultPreset = PresetFolders;

TEST_F (DefaultPreset, NewInstanceStartsFromItWithItsMidiSettingsButNotItsWeights)
{
    writeFile (cloudDir().getChildFile ("QuillfenDefault.json"),
               recordWithGain (4, ", \"currentUserPreset\": \"Old\", \"midi_progr_change_channel\": 3, "
                                  "\"midi_progr_change_mode\": 1, \"channel_weights\": [0.5, 0.5]"));
    auto p = makeProcessor();
    EXPECT_FLOAT_EQ (inGain (*p), 4.0f);
    // Unlike loadUserPreset, which keeps the MIDI settings of the instance, starting from the
    // default file takes them from the record.
    EXPECT_EQ (p->getMidiControl().midiChannel, 3);
    EXPECT_EQ (p->getMidiControl().midiProgChangeMode, 1);
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "");
    EXPECT_EQ (p->getPresetLibrary().getCurrentPresetIndex(), -1);
    EXPECT_FALSE (p->getPresetLibrary().isPresetModified());
    EXPECT_FLOAT_EQ (p->channelWeights[0], 1.0f);
}

// Texts of zero and one byte count as no default file at all. loadDefault then has to leave both
// the parameters and the texts alone, rather than fall back to the table defaults.
TEST_F (DefaultPreset, FilesShorterThanTwoBytesAreIgnored)
{
    for (const char* text : { "", "{" })
    {
        writeFile (cloudDir().getChildFile ("QuillfenDefault.json"), text);
        auto p = makeProcessor();
        // Name and gain are set after the processor is made, so their survival says something
        // about loadDefault and not about the start state.
        editPresetTexts (*p, [&] (PresetTexts& t) { t.name = "kept"; });
        p->setParameterValue (ParamIndex::InGain, 7.0f);
        p->loadDefault();
        EXPECT_FLOAT_EQ (inGain (*p), 7.0f) << "default file '" << text << "'";
        EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "kept");
    }
}

// Saving as default also lets go of the current preset: the name becomes empty and the index -1.
// The new file must not show up in the list.
TEST_F (DefaultPreset, SaveAsDefaultThenResetAndNewInstancesUseIt)
{
    writeFile (cloudDir().getChildFile ("Lead.json"), recordWithGain (1));
    auto p = makeProcessor();
    ASSERT_EQ (p->loadUserPreset ("Lead", 0), 0);
    // 6 differs from the 1 in Lead's file and from the table default of 0, so a later 6 can only
    // come from the saved default file.
    p->setParameterValue (ParamIndex::InGain, 6.0f);
    p->saveAsDefault();
    EXPECT_TRUE (cloudDir().getChildFile ("QuillfenDefault.json").existsAsFile());
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "");
    EXPECT_EQ (p->getPresetLibrary().getCurrentPresetIndex(), -1);
    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Lead" }));

    // A parameter and a text are both changed, so the reset has something to undo and a modified
    // flag to clear.
    p->setParameterValue (ParamIndex::InGain, -3.0f);
    editPresetTexts (*p, [&] (PresetTexts& t) { t.comment = "note"; });
    p->resetToDefault();
    EXPECT_FLOAT_EQ (inGain (*p), 6.0f);
    EXPECT_FALSE (p->getPresetLibrary().isPresetModified());

    // A fresh processor has no history of its own, so 6 here shows that the file is read at the
    // start.
    EXPECT_FLOAT_EQ (inGain (*makeProcessor()), 6.0f);
}

// Without a default file the gain falls back to 0 from the parameter table and the comment is
// cleared. The name stays Lead, but the index goes to -1 and the preset counts as modified, as the
// settings no longer match Lead's file.
TEST_F (DefaultPreset, ResetWithoutDefaultFileGivesTableDefaultsAndKeepsTheName)
{
    writeFile (cloudDir().getChildFile ("Lead.json"), recordWithGain (1, ", \"PresetComment\": \"c\""));
    auto p = makeProcessor();
    ASSERT_EQ (p->loadUserPreset ("Lead", 0), 0);
    p->resetToDefault();
    EXPECT_FLOAT_EQ (inGain (*p), 0.0f);
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "Lead");
    EXPECT_EQ (p->getPresetLibrary().getCurrentPresetIndex(), -1);
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().comment, "");
    EXPECT_TRUE (p->getPresetLibrary().isPresetModified());
}

//==============================================================================
using PresetSave = PresetFolders;

// The suffix picks the folder: "Lead.local" becomes Lead.json in the local folder and "Lead"
// becomes Lead.json in the cloud folder. Null text pointers keep the current texts, which is why
// the local record carries Ann as well.
TEST_F (PresetSave, CloudAndLocalNamesGoToTheirFolders)
{
    auto p = makeProcessor();
    const juce::String madeBy = "Ann", comment = "bright";
    // One save holds gain 3 and the other -3, so a save that lands in the wrong folder shows up in
    // the records.
    p->setParameterValue (ParamIndex::InGain, 3.0f);
    p->writeUserPreset ("Lead", &madeBy, &comment);
    p->setParameterValue (ParamIndex::InGain, -3.0f);
    p->writeUserPreset ("Lead.local", nullptr, nullptr);

    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Lead", "Lead.local" }));
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "Lead.local");
    // Index 1 is Lead.local in the sorted list: a preset saved under a new name becomes the
    // current one.
    EXPECT_EQ (p->getPresetLibrary().getCurrentPresetIndex(), 1);
    EXPECT_FALSE (p->getPresetLibrary().isPresetModified());

    // The files themselves are parsed, because the texts in the processor would look right even if
    // the record on disk lacked them.
    const auto cloudRecord = juce::JSON::parse (cloudDir().getChildFile ("Lead.json"));
    EXPECT_EQ (cloudRecord["currentUserPreset"].toString(), "Lead");
    EXPECT_EQ (cloudRecord["PresetMadeBy"].toString(), "Ann");
    EXPECT_EQ (cloudRecord["PresetComment"].toString(), "bright");
    EXPECT_DOUBLE_EQ ((double) cloudRecord["In Gain"], 3.0);
    EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (localDir().getChildFile ("Lead.json"))["In Gain"], -3.0);
    EXPECT_EQ (juce::JSON::parse (localDir().getChildFile ("Lead.json"))["PresetMadeBy"].toString(), "Ann");
}

// A name that is listed but not current is only a target for the write. The file A takes the
// current settings, while B keeps its place as the current preset, unlike a save under a new name.
TEST_F (PresetSave, ListedNameThatIsNotCurrentIsOverwrittenAndCurrentStays)
{
    writeFile (cloudDir().getChildFile ("A.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("B.json"), recordWithGain (2));
    auto p = makeProcessor();
    ASSERT_EQ (p->loadUserPreset ("B", 0), 0);
    p->setParameterValue (ParamIndex::InGain, 9.0f);

    p->writeUserPreset ("A", nullptr, nullptr);
    EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (cloudDir().getChildFile ("A.json"))["In Gain"], 9.0);
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "B");
    EXPECT_EQ (p->getPresetLibrary().getCurrentPresetIndex(), 1);
    EXPECT_FALSE (p->getPresetLibrary().isPresetModified());

    // B's file still holds gain 2 at this point. saveCurrentPreset writes to the file of the
    // current preset, so it must now hold 9.
    p->saveCurrentPreset();
    EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (cloudDir().getChildFile ("B.json"))["In Gain"], 9.0);
}

// Each refused name gives one notice and changes nothing, neither the comment passed along nor the
// list nor the folders. The cases cover an empty name, parent folders, both kinds of separator, an
// absolute path, and names that are empty or climb out once ".local" is taken off.
TEST_F (PresetSave, NamesThatWouldLeaveThePresetFolderAreRefused)
{
    auto p = makeProcessor();
    const juce::String comment = "changed";
    for (const char* name : { "", "..", "../Escape", "a/b", "..\\x", "../Escape.local", ".local", "/tmp/abs" })
    {
        // One capture for each name, so a notice for one name cannot be counted for another.
        Diagnostics::Capture capture;
        p->writeUserPreset (name, nullptr, &comment);
        EXPECT_EQ (capture.countNoticesContaining ("no valid file name"), 1) << name;
        EXPECT_EQ (p->getPresetLibrary().getPresetTexts().comment, "") << name;
    }
    EXPECT_TRUE (p->getPresetLibrary().getUserPresets().empty());
    // The parent of each preset folder is where "../Escape" would have landed.
    EXPECT_FALSE (cloudDir().getSiblingFile ("Escape.json").exists());
    EXPECT_FALSE (localDir().getSiblingFile ("Escape.json").exists());
    EXPECT_EQ (cloudDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);

    // Groups, other characters and a leading "~" (not the home folder) keep working.
    for (const auto& name : { juce::String (juce::CharPointer_UTF8 ("Pads:Slow +\xc3\xa9")), juce::String ("~Lead"), juce::String ("~Pads:Slow") })
    {
        // The expected file is asked from fileNameOf, since a preset name and its file name need
        // not be the same text. The current name must stay exactly as it was given.
        p->writeUserPreset (name, nullptr, nullptr);
        EXPECT_TRUE (PresetFiles::fileIn (cloudDir(), PresetFiles::fileNameOf (name)).existsAsFile()) << name;
        EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, name);
    }
    // On POSIX systems juce::File treats a leading "~" as the home folder, even in getChildFile,
    // so a name passed on unchanged would leave the preset folder.
    EXPECT_FALSE (juce::File ("~").getChildFile ("Lead.json").exists());
    // Three names give three files, so none of them replaced another.
    EXPECT_EQ (cloudDir().getNumberOfChildFiles (juce::File::findFiles, "*.json"), 3);
}

// A failed save is all or nothing: the list, the current name and the comment stay as they were,
// although a new comment was passed in.
TEST_F (PresetSave, FailedWriteChangesNothingAndLeavesNoTemporaryFile)
{
    auto p = makeProcessor();
    // A folder where the file should go makes the final rename fail, even for root.
    ASSERT_TRUE (cloudDir().getChildFile ("Lead.json").createDirectory().wasOk());
    // The name is neither empty nor Lead, so either a cleared or a replaced name would be noticed.
    editPresetTexts (*p, [&] (PresetTexts& t) { t.name = "Before"; });
    const juce::String comment = "new";

    Diagnostics::Capture capture;
    p->writeUserPreset ("Lead", nullptr, &comment);
    // The notice is matched with its line breaks and the full path, so a change to its wording has
    // to be made here too.
    EXPECT_EQ (capture.countNoticesContaining ("\nQuillfen preset file : " + cloudDir().getChildFile ("Lead.json").getFullPathName().toStdString()
                                               + " could NOT be created !!!!\n"), 1);
    EXPECT_TRUE (p->getPresetLibrary().getUserPresets().empty());
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "Before");
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().comment, "");
    // findFiles leaves directories out, so the folder named Lead.json is not counted, and any
    // temporary file would be.
    EXPECT_EQ (cloudDir().getNumberOfChildFiles (juce::File::findFiles, "*"), 0); // hidden ones included
}

// Renaming a new file over an existing name gives that name a new inode, while truncating and
// rewriting keeps the old one. Rewriting in place would risk a half-written preset if the save
// broke off.
TEST_F (PresetSave, OverwriteReplacesTheFileInOneStep)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "Windows files have no inode; MoveFileEx replaces the file in one step";
   #endif
    writeFile (cloudDir().getChildFile ("A.json"), recordWithGain (1));
    auto p = makeProcessor();
    const auto before = cloudDir().getChildFile ("A.json");
    // The struct starts zeroed, so if stat failed both times the two numbers would be equal and
    // the test would fail instead of passing by accident.
    const auto inode = [] (const juce::File& f) { struct stat s {}; ::stat (f.getFullPathName().toRawUTF8(), &s); return s.st_ino; };
    const auto oldInode = inode (before);
    p->writeUserPreset ("A", nullptr, nullptr);
    // A new file took the old one's place, rather than the old one being truncated.
    EXPECT_NE (inode (before), oldInode);
}

//==============================================================================
using PresetLoad = PresetFolders;

// The second argument tells loadUserPreset who asks: with 1 the host display is not updated, with
// 0 it is updated once. The gain comes from the record, but the record's MIDI settings are ignored
// and those of the instance stay.
TEST_F (PresetLoad, KeepsMidiSettingsAndTellsTheHostOnlyForOwnRequests)
{
    writeFile (cloudDir().getChildFile ("Lead.json"),
               recordWithGain (2, ", \"midi_progr_change_channel\": 9, \"midi_progr_change_mode\": 2, "
                                  "\"midi_CC_receive_mode\": 1, \"midi_receive_from_DAW\": 1"));
    auto p = makeProcessor();
    HostDisplayCounter host;
    p->addListener (&host);
    // These four values differ from the record's 9, 2, 1 and 1, so a setting taken from the file
    // would be seen below.
    p->getMidiControl().midiChannel = 4;
    p->getMidiControl().midiProgChangeMode = 0;
    p->getMidiControl().midiCCReceiveMode = 0;
    p->getMidiControl().midiReceiveFromDAW = 0;
    p->setParameterValue (ParamIndex::InGain, 5.0f);

    // The call with 1 has to come first: the count of 0 could not be checked once the other call
    // had raised it.
    EXPECT_EQ (p->loadUserPreset ("Lead", 1), 0);
    EXPECT_EQ (host.changes, 0);
    EXPECT_EQ (p->loadUserPreset ("Lead", 0), 0);
    EXPECT_EQ (host.changes, 1);

    EXPECT_FLOAT_EQ (inGain (*p), 2.0f);
    EXPECT_EQ (p->getMidiControl().midiChannel, 4);
    EXPECT_EQ (p->getMidiControl().midiProgChangeMode, 0);
    EXPECT_EQ (p->getMidiControl().midiCCReceiveMode, 0);
    EXPECT_EQ (p->getMidiControl().midiReceiveFromDAW, 0);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiProgChangeMode"), 0);
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "Lead");
    EXPECT_EQ (p->getPresetLibrary().getCurrentPresetIndex(), 0);
    EXPECT_FALSE (p->getPresetLibrary().isPresetModified());
    EXPECT_EQ (p->getPresetLibrary().loadingUserPreset, 0);
    // The listener is declared after the processor and so is destroyed before it. Without this
    // call the processor would keep a pointer to an object that is gone.
    p->removeListener (&host);
}

// The list is built when the processor is made, so deleting the file afterwards leaves a listed
// name without a file. That gives -1 and a notice, while a name that is not listed gives 0 and no
// notice. Neither changes the current name.
TEST_F (PresetLoad, UnlistedNameDoesNothingAndMissingFileIsLogged)
{
    writeFile (cloudDir().getChildFile ("Gone.json"), recordWithGain (2));
    auto p = makeProcessor();
    cloudDir().getChildFile ("Gone.json").deleteFile();

    Diagnostics::Capture capture;
    EXPECT_EQ (p->loadUserPreset ("Unknown", 0), 0);
    EXPECT_TRUE (capture.notices().empty());
    EXPECT_EQ (p->loadUserPreset ("Gone", 0), -1);
    EXPECT_EQ (capture.countNoticesContaining ("\nQuillfen : selected preset Gone does NOT exists !\n"), 1);
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "");
}

// The group is the part before the colon. A step moves to the neighbour in the sorted list, here
// Pads:A, Pads:B, Pads:Zoom, Plucks:A, Solo, and does nothing when that neighbour is in another
// group or there is none.
TEST_F (PresetLoad, SteppingStaysInsideTheGroupWithoutWrapping)
{
    for (const char* name : { "Pads:A", "Pads:B", "Pads:Zoom", "Plucks:A", "Solo" })
        writeFile (cloudDir().getChildFile (PresetFiles::fileNameOf (name)), recordWithGain (1));
    auto p = makeProcessor();

    // Where expected equals from, the step must leave the preset as it is.
    struct Case { const char* from; bool forward; const char* expected; };
    const Case cases[] = {
        { "Pads:A", true, "Pads:B" },
        { "Pads:B", false, "Pads:A" },
        { "Pads:Zoom", true, "Pads:Zoom" },  // Plucks:A is another group
        { "Plucks:A", false, "Plucks:A" },
        { "Solo", true, "Solo" },            // the end of the list
        { "Pads:A", false, "Pads:A" },       // the start of the list
    };
    for (const auto& c : cases)
    {
        // Loading the start preset each time keeps a case independent of where the one before it
        // ended.
        ASSERT_EQ (p->loadUserPreset (c.from, 0), 0);
        c.forward ? p->loadNextUserPreset() : p->loadPrevUserPreset();
        EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, c.expected) << c.from << (c.forward ? " next" : " prev");
    }

    // After the default preset nothing is current, so stepping does nothing.
    writeFile (cloudDir().getChildFile ("QuillfenDefault.json"), recordWithGain (3));
    // The default file was written after the processor was made, so loadDefault has to look for it
    // at the time of the call.
    p->loadDefault();
    p->loadNextUserPreset();
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "");
}

//==============================================================================
using PresetPrograms = PresetFolders;

// The program index is the position in the preset list, so 1 is B. An index outside the list keeps
// the current preset but still asks the editor to refresh.
TEST_F (PresetPrograms, ProgramIndexSelectsThePresetAndOutOfRangeOnlyRefreshes)
{
    writeFile (cloudDir().getChildFile ("A.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("B.json"), recordWithGain (2));
    auto p = makeProcessor();

    p->setCurrentProgram (1);
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "B");
    EXPECT_EQ (p->getCurrentProgram(), 1);

    // With two presets the valid indices are 0 and 1, and these are the nearest ones outside.
    for (int index : { -1, 2 })
    {
        // Read anew in each pass, because earlier calls have raised the count already. One further
        // request is enough, more are allowed.
        const int refreshes = p->editorRefreshRequests;
        p->setCurrentProgram (index);
        EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "B") << index;
        EXPECT_GT (p->editorRefreshRequests, refreshes) << index;
    }
}

// First a second thread queries the list while this one, which acts as the message thread, changes
// it. Then a program chosen on another thread must wait until this thread handles its messages.
TEST_F (PresetPrograms, HostThreadsGetConsistentAnswersAndChoicesReachTheMessageThread)
{
    // The numbers are padded to two digits so that string order equals number order: index 5 is
    // P05, with gain 5.
    for (int i = 0; i < 20; ++i)
        writeFile (cloudDir().getChildFile ("P" + juce::String (i).paddedLeft ('0', 2) + ".json"), recordWithGain ((float) i));
    auto p = makeProcessor();

    // While the list changes, every answer is one the list held at some moment.
    const auto plausibleName = [] (const juce::String& name)
    { return name.isEmpty() || name == "Extra" || (name.length() == 3 && name.startsWith ("P")); };
    // Both threads use these. Wrong answers are counted in the host thread and judged only after
    // it has been joined.
    std::atomic<bool> stop { false };
    std::atomic<int> answers { 0 }, wrongAnswers { 0 };
    std::thread host ([&]
    {
        while (! stop)
        {
            // Count, current program and names are separate calls, and the list may change between
            // them, so each answer is judged by itself. There are 20 or 21 entries, hence a
            // current index from 0 to 20.
            const int count = p->getNumPrograms();
            const int current = p->getCurrentProgram();
            if (count < 20 || count > 21 || current < 0 || current > 20)
                ++wrongAnswers;
            // The loop goes up to count itself, one past the end, so a read outside the list is
            // tried as well. An empty name is a valid answer there.
            for (int i = 0; i <= count; ++i)
                if (! plausibleName (p->getProgramName (i)))
                    ++wrongAnswers;
            ++answers;
        }
    });
    // Each round takes the list from 20 to 21 entries and back. Extra becomes current when it is
    // saved under its new name, and so it is the preset that the next call removes.
    for (int round = 0; round < 50; ++round)
    {
        p->writeUserPreset ("Extra", nullptr, nullptr);
        p->removeCurrentPreset();
    }
    // The rounds could be over before the host thread had asked anything. Waiting for ten full
    // passes makes sure that the answers were really tried.
    while (answers < 10)
        std::this_thread::yield();
    stop = true;
    host.join();
    EXPECT_EQ (wrongAnswers, 0);
    EXPECT_EQ (p->getNumPrograms(), 20);

    // The thread is joined first, so the call has returned before the name is checked. The name is
    // still empty from the last removal, which shows that the choice was only handed over.
    std::thread ([&] { p->setCurrentProgram (5); }).join();
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, ""); // not applied on the host's thread
    EXPECT_TRUE (pumpUntil ([&] { return p->getPresetLibrary().getPresetTexts().name == "P05"; }));
    EXPECT_FLOAT_EQ (inGain (*p), 5.0f);
}

// Hosts choose programs from threads of their own, also while they restore a project: a
// record restored after a choice wins over it, a choice after the restore loads its
// preset, and choosing the preset the record names keeps the record's settings.
TEST_F (PresetList, ARestoredProjectWinsOverAProgramChosenBeforeIt)
{
    // The project will name B but hold gain 5, which neither file has. The final gain then tells
    // what had the last word: 5 the record, 1 the file of A, 2 the file of B.
    writeFile (cloudDir().getChildFile ("A.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("B.json"), recordWithGain (2));
    juce::MemoryBlock project; // preset B with its gain changed to 5
    {
        auto p = makeProcessor();
        ASSERT_EQ (p->loadUserPreset ("B", 0), 0);
        p->setParameterValue (ParamIndex::InGain, 5.0f);
        p->getStateInformation (project);
    }

    // Program 0 is A and 1 is B. When B is chosen after the restore, 5 and not 2 is expected: B is
    // current already, and loading its file again would throw away the settings saved in the
    // project.
    struct Case { const char* name; bool programFirst, offMessageThread; int program; float gain; const char* current; };
    const Case cases[] {
        { "A chosen by a host thread, then the project restored", true, true, 0, 5.0f, "B" },
        { "A chosen on the message thread, then the project restored", true, false, 0, 5.0f, "B" },
        { "the project restored, then A chosen by a host thread", false, true, 0, 1.0f, "A" },
        { "the project restored, then A chosen on the message thread", false, false, 0, 1.0f, "A" },
        { "the project restored, then its own preset chosen by a host thread", false, true, 1, 5.0f, "B" },
        { "the project restored, then its own preset chosen on the message thread", false, false, 1, 5.0f, "B" },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        // Joining at once fixes the order of the two calls, so the outcome does not depend on
        // thread timing. Only the moment at which a handed-over choice is applied is left to the
        // message thread.
        const auto choose = [&]
        {
            if (c.offMessageThread)
                std::thread ([&] { p->setCurrentProgram (c.program); }).join();
            else
                p->setCurrentProgram (c.program);
        };
        const auto restore = [&] { p->setStateInformation (project.getData(), (int) project.getSize()); };

        if (c.programFirst)
        {
            // From a host thread, the choice of A is still waiting when the restore runs, and it
            // must not replace the restored settings once messages are handled.
            choose();
            restore();
        }
        else
        {
            restore();
            choose();
        }
        // The condition is never true, so this runs until its limit of 100. A stale choice thus
        // gets its chance to do harm before the checks.
        pumpUntil ([] { return false; }, 100); // whatever waits for the message thread runs

        EXPECT_FLOAT_EQ (inGain (*p), c.gain) << c.name;
        EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, c.current) << c.name;
    }
}

//==============================================================================
using PresetRemove = PresetFolders;

// The current name decides as well as the index: with nothing current, or with a current name that
// is not listed, no file may be deleted. After a real removal nothing is current and the modified
// flag is clear.
TEST_F (PresetRemove, RemovesTheCurrentPresetOnly)
{
    writeFile (cloudDir().getChildFile ("A.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("B.json"), recordWithGain (2));
    auto p = makeProcessor();

    p->removeCurrentPreset(); // nothing current
    EXPECT_EQ (p->getPresetLibrary().getUserPresets().size(), 2u);

    // A restored project names a preset that is not listed; the index still points at B.
    ASSERT_EQ (p->loadUserPreset ("B", 0), 0);
    juce::MemoryBlock record;
    // The state record stores the current name, so changing it first gives a project that names a
    // preset this folder does not have.
    editPresetTexts (*p, [&] (PresetTexts& t) { t.name = "Elsewhere"; });
    p->getStateInformation (record);
    p->setStateInformation (record.getData(), (int) record.getSize());
    p->removeCurrentPreset();
    EXPECT_TRUE (cloudDir().getChildFile ("B.json").existsAsFile());

    // Loading B again makes name and index agree, so this time the removal has to go through.
    ASSERT_EQ (p->loadUserPreset ("B", 0), 0);
    // An unsaved change sets the modified flag, so the check at the end sees it being cleared.
    p->setParameterValue (ParamIndex::InGain, 4.0f);
    p->removeCurrentPreset();
    EXPECT_FALSE (cloudDir().getChildFile ("B.json").exists());
    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "A" }));
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "");
    EXPECT_EQ (p->getPresetLibrary().getCurrentPresetIndex(), -1);
    EXPECT_FALSE (p->getPresetLibrary().isPresetModified());
}

//==============================================================================
using PresetFactory = PresetFolders;

// A copy adds only what is missing: a file under a factory name may be the user's own,
// and the current preset, changed or not, stays current with its settings.
TEST_F (PresetFactory, CopyAddsOnlyMissingPresetsAndKeepsTheCurrentOne)
{
    const auto factory = base().getChildFile ("factory/Resources");
    writeFile (factory.getChildFile ("Lush.json"), recordWithGain (8));
    writeFile (factory.getChildFile ("Fresh.json"), recordWithGain (9));
    // If this file were copied, it would decide how new instances start, so it has to stay out of
    // the user's folder.
    writeFile (factory.getChildFile ("QuillfenDefault.json"), recordWithGain (7));
    writeFile (factory.getChildFile ("readme.txt"), "x");

    // current is null when no preset is loaded before the copy. The files in before must keep
    // their exact text, and those in copied must equal the factory's.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, juce::String>> before; // preset files and their records
        const char* current;
        std::vector<juce::String> listedAfter;
        std::vector<const char*> copied;
    };
    // Gain 1 and the maker's name set the user's Lush apart from the factory's, which has gain 8,
    // so an overwritten file fails the comparison of texts.
    const auto users = recordWithGain (1, ", \"PresetMadeBy\": \"me\"");
    const Case cases[] {
        { "empty folder", {}, nullptr, { "Fresh", "Lush" }, { "Fresh", "Lush" } },
        { "a user's file under a factory name", { { "Lush", users }, { "Mine", recordWithGain (2) } }, "Mine",
          { "Fresh", "Lush", "Mine" }, { "Fresh" } },
        { "the current preset has a factory name", { { "Lush", users } }, "Lush", { "Fresh", "Lush" }, { "Fresh" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one folder. It is emptied and filled before the processor is made, as
        // that is when the files are listed.
        for (const auto& file : cloudDir().findChildFiles (juce::File::findFiles, false, "*.json"))
            file.deleteFile();
        for (const auto& [name, record] : c.before)
            writeFile (cloudDir().getChildFile (juce::String (name) + ".json"), record);
        auto p = makeProcessor();
        p->getPresetLibrary().setFactoryPresetDir (factory);
        if (c.current != nullptr)
        {
            ASSERT_EQ (p->loadUserPreset (c.current, 0), 0);
        }
        p->setParameterValue (ParamIndex::OutGain, -5.0f); // a change the copy must not touch
        // Empty in the first case, where no preset is loaded.
        const auto before = p->getPresetLibrary().getPresetTexts().name;

        p->copyFactoryPresets();

        EXPECT_EQ (listed (*p), c.listedAfter);
        for (const auto& [name, record] : c.before)
            EXPECT_EQ (cloudDir().getChildFile (juce::String (name) + ".json").loadFileAsString(), record) << name;
        for (const auto* name : c.copied)
            EXPECT_EQ (cloudDir().getChildFile (juce::String (name) + ".json").loadFileAsString(),
                       factory.getChildFile (juce::String (name) + ".json").loadFileAsString()) << name;
        EXPECT_FALSE (cloudDir().getChildFile ("QuillfenDefault.json").exists());
        EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, before);
        // An added file can move the current preset. Mine is at 1 behind Lush before the copy and
        // at 2 once Fresh is in front, so the index has to be found again by name.
        EXPECT_EQ (p->getPresetLibrary().getCurrentPresetIndex(), p->getPresetLibrary().getUserPresetIndx (before));
        // The change to OutGain has not been saved, so the flag must outlast the copy.
        EXPECT_TRUE (p->getPresetLibrary().isPresetModified());
        EXPECT_FLOAT_EQ (p->getParameterValue (ParamIndex::OutGain), -5.0f);
    }
}

// In a VST3 bundle the binary sits in a folder of its own beside Resources, while the other two
// formats have Resources inside the binary's folder. For a program /x/y/test that means
// /x/Resources and /x/y/Resources.
TEST_F (PresetFactory, FolderBesideTheBinaryOfEachFormat)
{
    const auto binaryFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    EXPECT_EQ (PresetFiles::factoryFolder (juce::AudioProcessor::wrapperType_VST3), binaryFolder.getSiblingFile ("Resources"));
    EXPECT_EQ (PresetFiles::factoryFolder (juce::AudioProcessor::wrapperType_LV2), binaryFolder.getChildFile ("Resources"));
    EXPECT_EQ (PresetFiles::factoryFolder (juce::AudioProcessor::wrapperType_Standalone), binaryFolder.getChildFile ("Resources"));
}

TEST_F (PresetFactory, ShippedPresetsAreCompleteGroupedRecordsThatCopyAndLoad)
{
    // From tests/presets up to tests, then sideways to resources/presets. The path comes from
    // __FILE__, so the test needs the source tree where it was compiled.
    const auto shipped = juce::File (__FILE__).getParentDirectory().getParentDirectory().getSiblingFile ("resources/presets");
    const auto files = shipped.findChildFiles (juce::File::findFiles, false, "*.json");
    // Also guards against a wrong path: with no files found, the loop below would pass without
    // checking anything.
    ASSERT_GE (files.size(), 12);

    auto p = makeProcessor();
    for (const auto& file : files)
    {
        const auto record = juce::JSON::parse (file);
        // File name to preset name and back must give the same file name, so that saving under
        // this name would reach the same file.
        const auto name = PresetFiles::presetNameOf (file.getFileNameWithoutExtension());
        EXPECT_EQ (file.getFileName(), PresetFiles::fileNameOf (name)) << "written as saves write it";
        EXPECT_EQ ((int) record["version"], 66564) << name;
        EXPECT_EQ (record["currentUserPreset"].toString(), name);
        EXPECT_TRUE (name.containsChar (':')) << name;
        EXPECT_TRUE (record["PresetComment"].toString().isNotEmpty()) << name;
        EXPECT_TRUE (record["PresetMadeBy"].toString().isNotEmpty()) << name;
        // A parameter added to the table makes this fail for each shipped preset that lacks it, so
        // the preset files have to be extended along with the table.
        for (const auto& [index, def] : sParameterDefs)
            EXPECT_TRUE (record.hasProperty (def.name)) << name << " lacks " << def.name;
    }

    p->getPresetLibrary().setFactoryPresetDir (shipped);
    p->copyFactoryPresets();
    // Equal counts show that no file was left out and no two of them fell together under one name.
    ASSERT_EQ (p->getNumPrograms(), files.size());
    for (int i = 0; i < p->getNumPrograms(); ++i)
    {
        // Called on the message thread, a program choice takes effect at once, so the name and the
        // flag can be checked without handling messages.
        p->setCurrentProgram (i);
        EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, p->getProgramName (i));
        EXPECT_FALSE (p->getPresetLibrary().isPresetModified());
    }
}

//==============================================================================
// The standalone application lists the cloud folder only once its container is
// reported, and marks local presets only while a cloud identity exists.
TEST_F (PresetList, StandaloneListsLocalPresetsAndMarksThemOnlyWithACloudIdentity)
{
    writeFile (localDir().getChildFile ("Warm.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("Cloudy.json"), recordWithGain (1));
    // The wrapper type is a setting for processors made later, not an argument. It must be set
    // before and put back after, or the processors that follow would count as standalone too.
    const auto makeStandalone = []
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto p = makeProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    };

    chooseNoCloudFolder();
    EXPECT_EQ (listed (*makeStandalone()), (std::vector<juce::String> { "Warm" }));

    // With a folder chosen the cloud counts as enabled, so Warm gets its suffix at once. Cloudy
    // stays out of the list, as its container has not been reported.
    UserPreferences::writeString ("kAppPrefCloudPresetFolder", base().getChildFile ("synced").getFullPathName());
    auto p = makeStandalone();
    EXPECT_TRUE (p->getPresetLibrary().isCloudEnabled());
    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Warm.local" }));
}

//==============================================================================
using PresetFoldersOnLinux = PresetFolders;

TEST_F (PresetFoldersOnLinux, WithoutAChosenSyncedFolderTheCloudIsOffAndLoadingMakesNoFolder)
{
    chooseNoCloudFolder();
    cloudDir().deleteRecursively();
    // The search covers the whole tree below the home folder, so it finds a new folder at any
    // depth. Any other program that adds or removes files there during the test would change the
    // count as well.
    const auto before = juce::File ("~").findChildFiles (juce::File::findFilesAndDirectories, true).size();

    auto p = makeProcessor();
    EXPECT_FALSE (p->getPresetLibrary().isCloudEnabled());
    // With the cloud off, the folder asked for with 0 is the local one.
    EXPECT_EQ (p->getPresetDir (0), localDir());
    EXPECT_EQ (juce::File ("~").findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);

    // Saved presets go to the data folder and are listed without a suffix.
    p->writeUserPreset ("Warm", nullptr, nullptr);
    // The second processor shows that the preset is found again at the next start. With one folder
    // in use there is nothing to tell apart, so the name has no suffix.
    EXPECT_TRUE (localDir().getChildFile ("Warm.json").existsAsFile());
    EXPECT_EQ (listed (*makeProcessor()), (std::vector<juce::String> { "Warm" }));
}

// A preset whose name is free moves as it is, an identical one that is already there is only
// removed from the old folder, and one with the same name but other contents moves as "(moved)",
// so neither version is lost.
TEST_F (PresetFoldersOnLinux, PresetsOfTheEarlierFoldersMoveOnceWithoutLoss)
{
    chooseNoCloudFolder();
    const auto earlierLocal = base().getChildFile ("Application Support/Quillfen/userPresets");
    // macOS keeps iCloud containers under "Mobile Documents", with the dots of the identifier
    // written as tildes.
    const auto earlierCloud = base().getChildFile ("Mobile Documents")
                                  .getChildFile (juce::String (kCloudContainerIdentifier).replaceCharacter ('.', '~'))
                                  .getChildFile ("Documents");
    writeFile (earlierCloud.getChildFile ("Lead.json"), recordWithGain (1));
    writeFile (earlierCloud.getChildFile ("QuillfenDefault.json"), recordWithGain (3));
    writeFile (earlierLocal.getChildFile ("Lead.json"), recordWithGain (2));   // same name, other contents
    writeFile (earlierLocal.getChildFile ("Pad.json"), recordWithGain (1));
    writeFile (localDir().getChildFile ("Pad.json"), recordWithGain (1));      // already there, identical
    writeFile (earlierLocal.getChildFile ("notes.txt"), "mine");

    auto p = makeProcessor();
    // Four listed presets become three, as the two identical Pads fall together. The Lead from the
    // earlier cloud folder keeps its name, and the local one with gain 2 takes the suffix.
    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Lead", "Lead (moved)", "Pad" }));
    EXPECT_FLOAT_EQ (inGain (*p), 3.0f); // the plug-in's default preset came along
    EXPECT_EQ (p->loadUserPreset ("Lead (moved)", 0), 0);
    EXPECT_FLOAT_EQ (inGain (*p), 2.0f);

    // The emptied folders are gone; a file that is no preset stays where it was.
    EXPECT_FALSE (base().getChildFile ("Mobile Documents").exists());
    EXPECT_FALSE (earlierLocal.getChildFile ("Pad.json").exists());
    EXPECT_TRUE (earlierLocal.getChildFile ("notes.txt").existsAsFile());

    // Once moved, a second instance finds nothing more to move.
    EXPECT_EQ (listed (*makeProcessor()), (std::vector<juce::String> { "Lead", "Lead (moved)", "Pad" }));
}
