/*
 * Drives the preset box of the main page and checks what its menu lists, what its commands do to
 * the preset files, and what the label below it says. A test calls build to fill an emptied folder
 * with named presets and to make a processor and a page over them. It then picks items by ID
 * through choose and reads the outcome back as text through menu, box and status. Where a test
 * changes the processor or the files directly, it refreshes the page or opens the menu before
 * reading the list. The naming panel is worked the same way, by setting its editors and calling
 * its click handler.
 */
#include "editor/ControlPanel.h"
#include "presets/PresetTestSupport.h"

#include <stdexcept>

namespace
{
// The menu one level at a time: "id text" per item, "-" for a separator, "name[...]" for a sub-menu.
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    // The iterator stays on one level because of the false. Sub-menus are entered by the recursive
    // call below, so their items appear once, inside the brackets of their group.
    for (juce::PopupMenu::MenuItemIterator items (menu, false); items.next();)
    {
        const auto& item = items.getItem();
        if (item.isSeparator)
            parts.add ("-");
        else if (item.subMenu != nullptr)
            parts.add (item.text + "[" + describe (*item.subMenu) + "]");
        else
            parts.add (juce::String (item.itemID) + " " + item.text);
    }
    return parts.joinIntoString ("|");
}

// The commands when no preset is current: 2 (save) and 5 (remove) are left out. The separator
// stays at the end even when no presets follow.
const juce::String sCommands = "1 Add preset|3 Save as Default|4 Reset to Default|-";
// With an unchanged current preset, 5 is offered as well. Item 2 appears only once that preset has
// changes, so the tests for changed presets spell out their whole menu.
const juce::String sCommandsWithCurrent = "1 Add preset|3 Save as Default|4 Reset to Default|5 Remove preset|-";
} // namespace

// A main page over preset files in a fresh folder, with a factory folder of its own.
class PresetMenuTest : public PresetFolders
{
protected:
    // Members are destroyed in reverse order, so the page, which is built on the processor, goes
    // before it.
    std::unique_ptr<QuillfenAudioProcessor> processor;
    std::unique_ptr<ControlPanel> panel;

    // build creates this folder but does not empty it, so a test can put factory files here before
    // it calls build.
    static juce::File factoryDir() { return base().getChildFile ("Application Support/Factory"); }

    // A new page and processor over exactly these presets.
    void build (const std::vector<const char*>& names, const char* current = nullptr)
    {
        // build runs several times in some tests. The old page must go before its processor, and
        // both before the folder under them is emptied.
        panel.reset();
        processor.reset();
        // Without this, the presets of an earlier case in the same test would still be listed.
        cloudDir().deleteRecursively();
        cloudDir().createDirectory();
        factoryDir().createDirectory();
        // The files are in place before the processor and the page are made, so a test can read
        // the menu straight after build.
        for (const char* name : names)
            writeFile (presetFile (name), recordWithGain (1.0f));
        processor = makeProcessor();
        processor->getPresetLibrary().setFactoryPresetDir (factoryDir());
        if (current != nullptr)
        {
            ASSERT_EQ (processor->loadUserPreset (current, 0), 0);
        }
        // Made after the current preset is loaded, so the page starts out showing it.
        panel = std::make_unique<ControlPanel> (*processor);
    }

    // Preset names may hold ":", as in "Pads:Warm", so the file name comes from PresetFiles
    // instead of being put together here.
    static juce::File presetFile (const juce::String& name) { return cloudDir().getChildFile (PresetFiles::fileNameOf (name)); }

    // Looked up anew on each call, because build replaces the page and everything on it.
    juce::ComboBox& box() { return dynamic_cast<juce::ComboBox&> (*panel->findChildWithID ("presetBox")); }
    juce::String menu() { return describe (*box().getRootMenu()); }
    juce::String status() { return dynamic_cast<juce::Label&> (*panel->findChildWithID ("presetStatusLabel")).getText(); }
    // The synchronous notification runs the page's handler before this returns, so the caller can
    // check the result on its next line.
    void choose (int id) { box().setSelectedId (id, juce::sendNotificationSync); }

    // Found by its type among the page's direct children. The reference holds only until the next
    // build, after which it must be fetched again.
    TextEditPanel& namingPanel()
    {
        for (auto* c : panel->getChildren())
            if (auto* page = dynamic_cast<TextEditPanel*> (c))
                return *page;
        throw std::runtime_error ("no naming panel");
    }
};

TEST_F (PresetMenuTest, NamesWithColonsBecomeNestedGroups)
{
    struct Case { std::vector<const char*> names; juce::String menu; };
    // Presets are numbered from 7 in list order, straight on through the sub-menus. In the last
    // case "A:y" is given after "B" but sorts before it, so it gets 8 and "B" gets 9.
    const Case cases[] {
        { {}, sCommands },
        { { "Bass", "Pads:Slow:Dark", "Pads:Warm" }, sCommands + "|7 Bass|Pads[Slow[8 Dark]|9 Warm]" },
        // The first item named Pads is a preset, not a group, so each grouped one gets a group of its own.
        { { "Pads", "Pads:A", "Pads:B" }, sCommands + "|7 Pads|Pads[8 A]|Pads[9 B]" },
        { { "A:x", "B", "A:y" }, sCommands + "|A[7 x|8 y]|9 B" },
    };
    for (const auto& c : cases)
    {
        build (c.names);
        EXPECT_EQ (menu(), c.menu);
        EXPECT_EQ (box().getSelectedId(), 0) << "no current preset";
        EXPECT_EQ (box().getTextWhenNothingSelected(), "Presets");
    }
}

TEST_F (PresetMenuTest, TheChangedCurrentPresetIsMarkedWhereItStands)
{
    struct Case { const char* current; juce::String menu; };
    // A change adds item 2 and puts asterisks round the preset's text. Its ID and its place inside
    // the groups stay as they were.
    const Case cases[] {
        { "Bass", "1 Add preset|2 Save preset|3 Save as Default|4 Reset to Default|5 Remove preset|-|7 * Bass *|Pads[Slow[8 Dark]|9 Warm]" },
        { "Pads:Warm", "1 Add preset|2 Save preset|3 Save as Default|4 Reset to Default|5 Remove preset|-|7 Bass|Pads[Slow[8 Dark]|9 * Warm *]" },
        // Only the part up to the first ":" is dropped.
        { "Pads:Slow:Dark", "1 Add preset|2 Save preset|3 Save as Default|4 Reset to Default|5 Remove preset|-|7 Bass|Pads[Slow[8 * Slow:Dark *]|9 Warm]" },
    };
    for (const auto& c : cases)
    {
        build ({ "Bass", "Pads:Slow:Dark", "Pads:Warm" }, c.current);
        EXPECT_EQ (menu(), sCommandsWithCurrent + "|7 Bass|Pads[Slow[8 Dark]|9 Warm]") << "unchanged";
        // This changes the library's state only; the page shows it after the refresh on the next
        // line.
        processor->getPresetLibrary().markModified();
        panel->updateUserPresets();
        EXPECT_EQ (menu(), c.menu);
        // The selection goes by the index in the whole list, not by the position within a group:
        // "Pads:Warm" has index 2 and so ID 9.
        EXPECT_EQ (box().getSelectedId(), ControlPanel::firstPresetId + processor->getPresetLibrary().getCurrentPresetIndex());
    }
}

TEST_F (PresetMenuTest, CopyFactoryPresetsIsOfferedWhileOneIsMissing)
{
    // "Bass" is in both folders, so nothing is missing and item 6 is not offered. "Lead", added
    // below to the factory folder alone, brings it up.
    writeFile (factoryDir().getChildFile ("Bass.json"), recordWithGain (1.0f));
    build ({ "Bass" });
    EXPECT_EQ (menu(), sCommands + "|7 Bass");

    writeFile (factoryDir().getChildFile ("Lead.json"), recordWithGain (2.0f));
    panel->updateUserPresets();
    EXPECT_TRUE (menu().startsWith ("6 Copy factory presets|1 Add preset|"));

    choose (ControlPanel::copyFactoryId);
    EXPECT_TRUE (presetFile ("Lead").existsAsFile());
    EXPECT_EQ (menu(), sCommands + "|7 Bass|8 Lead") << "rebuilt, without the item, nothing made current";
    EXPECT_EQ (box().getSelectedId(), 0);
}

// Factory files write a group's ":" as U+A789; the preset they hold is the grouped name.
TEST_F (PresetMenuTest, AFactoryPresetWithAGroupCountsAsListedUnderItsName)
{
    // fromUTF8 is needed because juce::String expects plain ASCII from a char literal. The last
    // escape ends before the W, which is not a hex digit.
    writeFile (factoryDir().getChildFile (juce::String::fromUTF8 ("Pads\xea\x9e\x89Warm.json")), recordWithGain (1.0f));
    build ({ "Pads:Warm" });
    EXPECT_FALSE (menu().contains ("Copy factory presets")) << menu();
}

// Two instances over the same folders: what one does, the other's menu shows when it
// opens, and its commands act on the files as they are then.
TEST_F (PresetMenuTest, EveryInstanceReadsTheFoldersWhenItsMenuOpens)
{
    writeFile (factoryDir().getChildFile ("Lead.json"), recordWithGain (2.0f));
    build ({ "Bass" });
    // Made by hand, since build would empty the shared folder and replace the first instance.
    auto other = makeProcessor();
    other->getPresetLibrary().setFactoryPresetDir (factoryDir());
    ControlPanel otherPanel (*other);
    auto& otherBox = dynamic_cast<ComboBox_IgnoreKeys&> (*otherPanel.findChildWithID ("presetBox"));
    // Calling beforePopup stands in for a user opening the menu, without putting a popup on the
    // screen. The fixture's own helpers reach the first page only.
    const auto openOthersMenu = [&] { otherBox.beforePopup(); return describe (*otherBox.getRootMenu()); };
    EXPECT_EQ (openOthersMenu(), "6 Copy factory presets|" + sCommands + "|7 Bass");

    choose (ControlPanel::copyFactoryId);
    processor->setParameterValue (ParamIndex::InGain, 4.0f);
    ASSERT_TRUE (processor->writeUserPreset ("Mine", nullptr, nullptr));
    EXPECT_EQ (openOthersMenu(), sCommands + "|7 Bass|8 Lead|9 Mine") << "no copy offered any more";

    // The user edits the copied factory preset in the first instance; the second one,
    // whose list is older, copies nothing over it.
    ASSERT_EQ (processor->loadUserPreset ("Lead", 0), 0);
    processor->setParameterValue (ParamIndex::InGain, 6.0f);
    // The save replaces the copied record, whose gain was 2, with one at gain 6. Copying the
    // factory file again would undo that, which the comparison below would show.
    choose (ControlPanel::savePresetId);
    const auto edited = presetFile ("Lead").loadFileAsString();
    other->copyFactoryPresets();
    EXPECT_EQ (presetFile ("Lead").loadFileAsString(), edited);

    // A preset the first instance removes is gone from the second one's list before it
    // can load it.
    presetFile ("Mine").deleteFile();
    otherBox.setSelectedId (ControlPanel::firstPresetId + 2, juce::sendNotificationSync); // "Mine" in its older menu
    EXPECT_EQ (dynamic_cast<juce::Label&> (*otherPanel.findChildWithID ("presetStatusLabel")).getText(),
               "That preset's file is gone");
    // Read without beforePopup: the failed load itself must have brought the list up to date.
    EXPECT_EQ (describe (*otherBox.getRootMenu()), sCommands + "|7 Bass|8 Lead");
}

TEST_F (PresetMenuTest, TheAuthorLineNamesWhoMadeThePreset)
{
    build ({});
    EXPECT_EQ (status(), "");
    // The text is changed in the processor, so the label follows only after update_UI.
    editPresetTexts (*processor, [] (PresetTexts& t) { t.madeBy = "Jo"; });
    panel->update_UI();
    EXPECT_EQ (status(), "made by: Jo");
}

TEST_F (PresetMenuTest, CommandsRunAndTheMenuFollows)
{
    build ({ "Bass", "Lead" }, "Bass");
    choose (ControlPanel::firstPresetId + 1);
    EXPECT_EQ (processor->getPresetLibrary().getPresetTexts().name, "Lead");
    EXPECT_EQ (box().getText(), "Lead");

    // Kept to prove that saving really rewrites the file, and does not just clear the modified
    // mark.
    const auto saved = presetFile ("Lead").loadFileAsString();
    processor->setParameterValue (ParamIndex::InGain, 3.0f);
    panel->updateUserPresets();
    EXPECT_EQ (box().getText(), "* Lead *");
    choose (ControlPanel::savePresetId);
    EXPECT_FALSE (processor->getPresetLibrary().isPresetModified());
    EXPECT_EQ (box().getText(), "Lead");
    EXPECT_NE (presetFile ("Lead").loadFileAsString(), saved);

    // The removed preset was the current one, so afterwards nothing is selected and the menu drops
    // the remove command too.
    choose (ControlPanel::removePresetId);
    EXPECT_FALSE (presetFile ("Lead").exists());
    EXPECT_EQ (menu(), sCommands + "|7 Bass");
    EXPECT_EQ (box().getSelectedId(), 0);

    // The gain is still 3 from the edit above. It goes into the default, is then moved to 5, and
    // must come back as 3 on reset.
    choose (ControlPanel::saveDefaultId);
    EXPECT_TRUE (cloudDir().getChildFile ("QuillfenDefault.json").existsAsFile());
    processor->setParameterValue (ParamIndex::InGain, 5.0f);
    choose (ControlPanel::resetDefaultId);
    EXPECT_FLOAT_EQ (inGain (*processor), 3.0f) << "the saved default";
    EXPECT_EQ (status(), "");
}

TEST_F (PresetMenuTest, FailedFileWorkIsShownAndTheListFollowsTheFolder)
{
    build ({ "Bass", "Lead", "Pad" }, "Bass");

    // A preset whose file went away is not loaded; it leaves the list.
    presetFile ("Lead").deleteFile();
    // ID 8 is "Lead" in the page's list, which was built before the file was deleted. The load
    // fails and "Bass" stays current.
    choose (ControlPanel::firstPresetId + 1);
    EXPECT_EQ (status(), "That preset's file is gone");
    EXPECT_EQ (menu(), sCommandsWithCurrent + "|7 Bass|8 Pad");
    EXPECT_EQ (box().getText(), "Bass");

    // A folder where the file should be: neither written nor removed.
    presetFile ("Bass").deleteFile();
    // A folder under the preset's file name makes the write fail without depending on access
    // rights.
    presetFile ("Bass").createDirectory();
    processor->setParameterValue (ParamIndex::InGain, 3.0f);
    panel->updateUserPresets();
    choose (ControlPanel::savePresetId);
    EXPECT_EQ (status(), "The preset could not be saved");
    EXPECT_EQ (menu(), sCommands + "|7 Pad") << "Bass has no file any more";

    // "Bass" has left the list, so the first ID now belongs to "Pad", which loads and so clears
    // the message.
    choose (ControlPanel::firstPresetId);
    EXPECT_EQ (status(), "") << "the next command clears the message";
}

// A message under the preset box goes after five seconds, and at once when the current
// preset changes, whoever changes it; the author line comes back.
TEST_F (PresetMenuTest, MessagesGoAfterAWhileOrWithTheCurrentPreset)
{
    build ({ "Bass", "Lead", "Pad" }, "Bass");
    // Only "Pad" names an author, so "made by: Jo" below shows both that the message went and that
    // "Pad" became current.
    writeFile (presetFile ("Pad"), recordWithGain (1.0f, ", \"PresetMadeBy\": \"Jo\""));
    // Leaves the failure message up with "Bass" still current. "Lead" is then written back and the
    // library rescanned, so the list is whole again and the helper can be called once more.
    const auto failToLoadLead = [&]
    {
        presetFile ("Lead").deleteFile();
        choose (ControlPanel::firstPresetId + 1);
        ASSERT_EQ (status(), "That preset's file is gone");
        writeFile (presetFile ("Lead"), recordWithGain (1.0f));
        processor->getPresetLibrary().scanPresetFolders();
    };

    failToLoadLead();
    // The timer callback is called by hand instead of waiting. The loop makes one call fewer than
    // fill five seconds, and the single call after it must clear the message.
    const int ticks = 5000 / ControlPanel::timerIntervalMs;
    for (int i = 1; i < ticks; ++i)
        panel->timerCallback();
    EXPECT_EQ (status(), "That preset's file is gone") << "still there just before five seconds";
    panel->timerCallback();
    EXPECT_EQ (status(), "");

    struct Change { const char* by; std::function<void()> change; };
    const Change changes[] {
        { "the host", [&] { processor->setCurrentProgram (processor->getPresetLibrary().getUserPresetIndx ("Pad")); } },
        { "MIDI or a host on another thread, refreshing the page", [&] { processor->loadUserPreset ("Pad", 1); panel->update_UI(); } },
    };
    for (const auto& c : changes)
    {
        // Each change makes "Pad" current, so "Bass" has to be loaded again, or the next case
        // would not change the current preset at all.
        ASSERT_EQ (processor->loadUserPreset ("Bass", 0), 0);
        failToLoadLead();
        c.change();
        panel->update_UI();
        // No timer callback has run since the failure, so only the change of preset can have
        // cleared the message.
        EXPECT_EQ (status(), "made by: Jo") << c.by;
    }
}

//==============================================================================
TEST_F (PresetMenuTest, AddPresetProposesTheShownNameWithAPlus)
{
    build ({ "Pads:Warm" }, "Pads:Warm");
    editPresetTexts (*processor, [] (PresetTexts& t) { t.madeBy = "Jo"; t.comment = "soft"; });
    panel->updateUserPresets();
    auto& page = namingPanel();
    EXPECT_FALSE (page.isVisible());

    choose (ControlPanel::addPresetId);
    EXPECT_TRUE (page.isVisible());
    EXPECT_TRUE (page.isAlwaysOnTop());
    EXPECT_EQ (box().getText(), "Add preset") << "until the panel closes";
    // An unchanged preset proposes the text the box showed, so "Pads:Warm" gives "Warm+" without
    // its group. The changed ones below keep the group.
    EXPECT_EQ (page.nameEditor->getText(), "Warm+");
    EXPECT_EQ (page.madeByEditor->getText(), "Jo");
    EXPECT_EQ (page.commentEditor->getText(), "soft");
    EXPECT_EQ (page.cloudStatusLabel->getText(), "iCloud enabled");

    // A changed preset's proposal is its whole name, without the change marks.
    for (const auto& [current, proposed] : { std::pair { "Pads:Warm", "Pads:Warm+" }, std::pair { "Bass", "Bass+" } })
    {
        build ({ "Bass", "Pads:Warm" }, current);
        processor->getPresetLibrary().markModified();
        panel->updateUserPresets();
        choose (ControlPanel::addPresetId);
        // The panel is fetched again, since build has destroyed the one that page refers to.
        EXPECT_EQ (namingPanel().nameEditor->getText(), proposed);
    }
}

TEST_F (PresetMenuTest, NamingPanelSavesOnOkAndOnlyRebuildsOnCancel)
{
    build ({});
    auto& page = namingPanel();
    choose (ControlPanel::addPresetId);
    EXPECT_EQ (page.nameEditor->getText(), "my best preset ever") << "nothing current yet";
    EXPECT_EQ (page.madeByEditor->getText(), "");
    EXPECT_EQ (page.commentEditor->getText(), "");

    page.nameEditor->setText ("Lead");
    page.buttonClicked (page.cancelButton.get());
    EXPECT_FALSE (page.isVisible());
    EXPECT_FALSE (presetFile ("Lead").exists());
    EXPECT_EQ (box().getSelectedId(), 0) << "rebuilt";

    choose (ControlPanel::addPresetId);
    // With no current preset there is nothing to propose, so the text typed before the cancel is
    // still there.
    EXPECT_EQ (page.nameEditor->getText(), "Lead") << "kept from last time";
    page.madeByEditor->setText ("Jo");
    page.buttonClicked (page.okButton.get());
    EXPECT_FALSE (page.isVisible());
    EXPECT_TRUE (presetFile ("Lead").existsAsFile());
    EXPECT_EQ (box().getText(), "Lead");
    EXPECT_EQ (status(), "made by: Jo");
}

TEST_F (PresetMenuTest, NamingPanelRefusesNamesThatCannotBeFiles)
{
    build ({});
    auto& page = namingPanel();
    struct Case { const char* name; const char* message; };
    const char* const characters = "Not in a name: < > \" / \\ | ? * or control codes";
    const char* const ending = "A name cannot end in a dot or a space";
    const char* const device = "CON, PRN, AUX, NUL, COM1-9, LPT1-9 are taken";
    // The device names are refused in lower case, inside a group and with an ending after them, as
    // "con" and "Pads:LPT1.x" show.
    const Case cases[] {
        { "", "Please enter a name" },
        { "a/b", characters }, { "a\\b", characters }, { "Pads:Slow?", characters }, { "a\tb", characters },
        { ".", ending }, { "..", ending }, { "Lead ", ending },
        { "con", device }, { "Pads:LPT1.x", device },
    };
    // Fixes the width against which the one-line check of the messages is made.
    page.setSize (350, 300);
    for (const auto& c : cases)
    {
        choose (ControlPanel::addPresetId);
        page.nameEditor->setText (c.name);
        page.buttonClicked (page.okButton.get());
        EXPECT_TRUE (page.isVisible()) << c.name;
        EXPECT_EQ (page.messageLabel->getText(), c.message) << c.name;
        // Whole on its line, not squeezed or cut.
        const auto& label = *page.messageLabel;
        EXPECT_LE (label.getFont().getStringWidthFloat (c.message),
                   (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth()) << c.message;
        EXPECT_TRUE (listed (*processor).empty()) << c.name;
        // Cancelling closes the panel and leaves the box without a selection, so the next choose
        // opens the panel afresh.
        page.buttonClicked (page.cancelButton.get());
    }
    // Folders are counted too, because a name such as "a/b" could otherwise have left one behind.
    EXPECT_EQ (cloudDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A failed write keeps the panel open too; opening again clears the message.
    cloudDir().deleteRecursively();
    // A plain file now stands where the preset folder should be, so no preset can be written into
    // it.
    writeFile (cloudDir(), "in the way");
    choose (ControlPanel::addPresetId);
    page.nameEditor->setText ("Lead");
    page.buttonClicked (page.okButton.get());
    EXPECT_TRUE (page.isVisible());
    EXPECT_EQ (page.messageLabel->getText(), "The preset could not be saved");
    page.buttonClicked (page.cancelButton.get());
    choose (ControlPanel::addPresetId);
    EXPECT_EQ (page.messageLabel->getText(), "");
}

// The manual is looked for beside the factory presets; the test's factory folder has none.
TEST_F (PresetMenuTest, AMissingManualIsSaidUnderThePresetBox)
{
    build ({});
    auto& help = dynamic_cast<juce::Button&> (*panel->findChildWithID ("helpButton"));
    help.triggerClick();
    // triggerClick only posts the click, so the message loop has to run for a moment before the
    // page handles it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (status(), "The manual QuillfenHelp.pdf was not found");
}
