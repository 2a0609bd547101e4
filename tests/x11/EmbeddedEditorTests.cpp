// The editor inside a host's window on a real X server: a plain Xlib window stands in
// for the host, and XTest clicks and types as a user would.
#include "core/PluginProcessor.h"
#include "editor/ControlPanel.h"
#include "editor/pages/TextEditPanel.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
juce::Component* findDescendant (juce::Component& parent, const std::function<bool (juce::Component&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (matches (*child))
            return child;
        if (auto* found = findDescendant (*child, matches))
            return found;
    }
    return nullptr;
}

// Runs the message loop until the condition holds, for at most two seconds.
bool runUntil (const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return done();
}

void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

// A host's top-level window with the plug-in's editor embedded in it.
class EmbeddedEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (display, nullptr) << "no X display";
        hostWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 900, 0, 0, 0);
        XMapWindow (display, hostWindow);
        XSync (display, False);
    }

    void TearDown() override
    {
        editor = nullptr;
        processor = nullptr;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        if (display != nullptr)
        {
            XDestroyWindow (display, hostWindow);
            XCloseDisplay (display);
        }
    }

    // Builds the processor as the given format's wrapper does and embeds its editor.
    void embedEditor (juce::AudioProcessor::WrapperType wrapper)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapper;
        processor = std::make_unique<QuillfenAudioProcessor>();
        editor.reset (processor->createEditor());
        editor->setVisible (true);
        editor->addToDesktop (0, (void*) hostWindow);
        ASSERT_TRUE (runUntil ([this] { return isViewable (editorWindow()); })) << "the editor's window never showed";
    }

    Window editorWindow() const { return (Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle(); }

    bool isViewable (Window window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    void click (juce::Point<int> screenPosition)
    {
        XTestFakeMotionEvent (display, DefaultScreen (display), screenPosition.x, screenPosition.y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }

    void type (const std::string& letters)
    {
        for (const auto letter : letters)
        {
            const auto key = XKeysymToKeycode (display, XStringToKeysym (std::string (1, letter).c_str()));
            XTestFakeKeyEvent (display, key, True, CurrentTime);
            XTestFakeKeyEvent (display, key, False, CurrentTime);
        }
        XSync (display, False);
    }

    Display* display = XOpenDisplay (nullptr);
    Window hostWindow = None;
    std::unique_ptr<QuillfenAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The host holds the window system's focus and the preset box last had JUCE's, as after
// a choice from the preset menu: a click on the name field still gets it the keys.
TEST_F (EmbeddedEditor, ClickedNameFieldTakesTheKeyboardFromTheHost)
{
    embedEditor (juce::AudioProcessor::wrapperType_Undefined);
    auto* presetBox = dynamic_cast<juce::ComboBox*> (
        findDescendant (*editor, [] (auto& c) { return c.getComponentID() == "presetBox"; }));
    auto* namingPanel = dynamic_cast<TextEditPanel*> (
        findDescendant (*editor, [] (auto& c) { return dynamic_cast<TextEditPanel*> (&c) != nullptr; }));
    ASSERT_NE (presetBox, nullptr);
    ASSERT_NE (namingPanel, nullptr);

    presetBox->grabKeyboardFocus();
    ASSERT_TRUE (presetBox->hasKeyboardFocus (false));
    runFor (200); // the window's own focus event, without which JUCE ignores losing it
    XSetInputFocus (display, hostWindow, RevertToParent, CurrentTime);
    XSync (display, False);
    ASSERT_TRUE (runUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }))
        << "the editor never saw the host take the focus";

    presetBox->setSelectedId (ControlPanel::addPresetId, juce::sendNotificationSync);
    ASSERT_TRUE (runUntil ([&] { return namingPanel->isShowing(); }));
    auto& nameField = *namingPanel->nameEditor;
    nameField.setText ("Pad", false);
    runFor (50);

    click (nameField.getScreenBounds().getCentre());
    runFor (200);
    type ("qzj");
    runUntil ([&] { return nameField.getText().contains ("qzj"); });

    EXPECT_TRUE (nameField.getText().contains ("qzj")) << "the name field holds \"" << nameField.getText() << "\"";
    EXPECT_TRUE (nameField.hasKeyboardFocus (false));
}

// Suil-based LV2 hosts let the window shrink only as far as its size hints allow.
TEST_F (EmbeddedEditor, LV2WindowPublishesTheEditorsSizeLimits)
{
    embedEditor (juce::AudioProcessor::wrapperType_LV2);
    editor->setSize (600, 400);
    runFor (100);

    const auto& limits = *editor->getConstrainer();
    XSizeHints hints {};
    long supplied = 0;
    ASSERT_NE (XGetWMNormalHints (display, editorWindow(), &hints, &supplied), 0);
    ASSERT_TRUE ((hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0);
    EXPECT_EQ (hints.min_width, limits.getMinimumWidth());
    EXPECT_EQ (hints.min_height, limits.getMinimumHeight());
    EXPECT_EQ (hints.max_width, limits.getMaximumWidth());
    EXPECT_EQ (hints.max_height, limits.getMaximumHeight());
}

int main (int argc, char** argv)
{
    // As a host's toolkit does, X errors are not fatal: with no window manager running,
    // JUCE sets window properties through atoms that do not exist.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return runTestsInTemporaryHome (argc, argv, true);
}
