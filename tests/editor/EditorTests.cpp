/*
 * Tests the plug-in editor's window and the control panel inside it against a real processor. The
 * window tests open an editor, resize it and compare the page's bounds with the size the processor
 * remembers; the others change a parameter or step through presets and check that controls and
 * processor agree. Control updates that arrive through the message loop need pump(), because the
 * test itself occupies the message thread.
 */
#include "editor/PanelFixture.h"
#include "editor/PluginEditor.h"
#include "presets/PresetTestSupport.h"

namespace
{
// Runs the message loop in 5 ms slices for up to 3 seconds. The condition is evaluated again for
// the result, so it must be repeatable.
bool pump (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return condition();
}
} // namespace

class EditorTest : public ProcessorFixture
{
protected:
    std::unique_ptr<juce::AudioProcessorEditor> open()
    {
        // createEditor() doesn't register the editor as the processor's active one, so the caller
        // can simply delete it, without editorBeingDeleted().
        return std::unique_ptr<juce::AudioProcessorEditor> (processor->createEditor());
    }

    static ControlPanel& page (juce::AudioProcessorEditor& editor)
    {
        for (auto* c : editor.getChildren())
            if (auto* panel = dynamic_cast<ControlPanel*> (c))
                return *panel;
        throw std::runtime_error ("no page");
    }
};

TEST_F (EditorTest, OpensAtARememberedSizeNoLargerThanThePage)
{
    struct Case { int rememberedW, rememberedH, w, h; };
    // An unusable size is replaced as a whole: 40 x 480 opens at 800 x 600, not 800 x 480,
    // although the window may later shrink to a width of 40.
    for (const auto& c : { Case { 900, 700, 800, 600 }, Case { 640, 480, 640, 480 }, Case { 0, 0, 800, 600 },
                           Case { 40, 480, 800, 600 }, Case { 800, 600, 800, 600 } })
    {
        processor->pluginResizedW = c.rememberedW;
        processor->pluginResizedH = c.rememberedH;
        auto editor = open();
        EXPECT_EQ (editor->getWidth(), c.w) << c.rememberedW;
        EXPECT_EQ (editor->getHeight(), c.h) << c.rememberedW;
        auto* limits = editor->getConstrainer();
        EXPECT_EQ (limits->getMaximumWidth(), 1600);
        EXPECT_EQ (limits->getMaximumHeight(), 1200);
        EXPECT_EQ (limits->getMinimumWidth(), 40);
    }
}

TEST_F (EditorTest, ThePageKeepsItsAspectCentredInTheWindow)
{
    auto editor = open();
    int pages = 0;
    for (auto* c : editor->getChildren())
        pages += dynamic_cast<ControlPanel*> (c) != nullptr ? 1 : 0;
    EXPECT_EQ (pages, 1);

    struct Case { int w, h; juce::Rectangle<int> page; };
    // The expected ratio varies within limits: 1600 x 600 narrows the page to 960 x 600 (1.6), 800
    // x 1000 shortens it to 800 x 600 (1.33), and 1000 x 700 (1.43) lies between and is filled.
    // Spare room is halved, as in (1600 - 960) / 2 = 320.
    for (const auto& c : { Case { 1600, 600, { 320, 0, 960, 600 } }, Case { 800, 1000, { 0, 200, 800, 600 } },
                           Case { 1000, 700, { 0, 0, 1000, 700 } }, Case { 640, 480, { 0, 0, 640, 480 } },
                           Case { 1600, 1200, { 0, 0, 1600, 1200 } } })
    {
        editor->setSize (c.w, c.h);
        EXPECT_EQ (page (*editor).getBounds(), c.page) << c.w << " x " << c.h;
        // The processor remembers the page's size, not the window's, so the black bars aren't
        // included.
        EXPECT_EQ (processor->pluginResizedW, c.page.getWidth());
        EXPECT_EQ (processor->pluginResizedH, c.page.getHeight());
    }

    // The last case left no bars. At this size the page spans x from 320 to 1279, so x = 100 falls
    // in the left bar and x = 705 on the page.
    editor->setSize (1600, 600);
    juce::Image image (juce::Image::RGB, 1600, 600, true);
    juce::Graphics g (image);
    editor->paintEntireComponent (g, false);
    EXPECT_EQ (image.getPixelAt (100, 300), juce::Colours::black) << "letter-boxed in black";
    EXPECT_TRUE (closeTo (image.getPixelAt (705, 5), juce::Colour (0xff643264))) << "the header band";
}

TEST_F (EditorTest, AHostAutomationChangeReachesTheKnobThroughTheRefresh)
{
    auto* editor = processor->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);
    auto& knob = dynamic_cast<juce::Slider&> (*page (*editor).findChildWithID ("chorusDepthSlider"));

    auto* parameter = processor->getParameters()[ParamIndex::Chorus_Depth];
    parameter->setValueNotifyingHost (0.25f);
    // Read back in the parameter's own units, since setValueNotifyingHost() takes a normalised 0
    // to 1 value.
    const float expected = processor->getParameterValue (ParamIndex::Chorus_Depth);
    EXPECT_TRUE (pump ([&] { return std::abs (knob.getValue() - expected) < 1e-3; }))
        << knob.getValue() << " instead of " << expected;

    // createEditorIfNeeded() registered this editor as active, so the processor must let go of it
    // before the delete.
    processor->editorBeingDeleted (editor);
    delete editor;
}

class EditorPresetTest : public PresetFolders
{
};

TEST_F (EditorPresetTest, ArrowKeysAndButtonsStepThroughPresets)
{
    for (const char* name : { "Set:A", "Set:B", "Set:C" })
        writeFile (localDir().getChildFile (PresetFiles::fileNameOf (name)), recordWithGain (1.0f));
    // Built after the files are written, and declared before the panel, which refers to it and so
    // has to be destroyed first.
    auto processor = makeProcessor();
    ASSERT_EQ (listed (*processor).size(), 3u);
    processor->loadUserPreset (listed (*processor)[1], 0);
    ControlPanel panel (*processor);

    const auto current = [&] { return processor->getPresetLibrary().getCurrentPresetIndex(); };
    auto& box = dynamic_cast<juce::ComboBox&> (*panel.findChildWithID ("presetBox"));
    // Item ids are the preset's index plus firstPresetId; index 1 is selected here.
    EXPECT_EQ (box.getSelectedId(), ControlPanel::firstPresetId + 1);

    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (current(), 2);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (current(), 0);
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));

    panel.buttonClicked (dynamic_cast<juce::Button*> (panel.findChildWithID ("nextPresetButton")));
    EXPECT_EQ (current(), 1);
    EXPECT_EQ (box.getSelectedId(), ControlPanel::firstPresetId + 1) << "the page refreshes after a button";

    // The synchronous notification runs the box's handler before the next line reads the index.
    box.setSelectedId (ControlPanel::firstPresetId + 2, juce::sendNotificationSync);
    EXPECT_EQ (current(), 2);
}
