#include "editor/DocumentOpener.h"
#include "editor/PanelFixture.h"
#include "support/OutputCapture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
// Processes whose parent is this test program, running or ended and not yet reaped.
int childProcesses()
{
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // /proc/PID/stat: "pid (name) state ppid ..."; the name may hold spaces.
        std::ifstream file (entry.getFile().getChildFile ("stat").getFullPathName().toStdString());
        std::string stat;
        std::getline (file, stat);
        std::istringstream fields (stat.substr (stat.rfind (')') + 1));
        std::string state;
        int parent = 0;
        count += (fields >> state >> parent) && parent == (int) ::getpid() ? 1 : 0;
    }
    return count;
}
} // namespace

// The help button opens the manual from the bundle's Resources folder (here a folder of
// the test's own) with the desktop's opener, a fake one on PATH that says something on
// both its outputs and ends with the given code.
class HelpButton : public PanelFixture
{
protected:
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("quillfen-help-test", "", false);
    const juce::String path = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    HelpButton()
    {
        folder.deleteRecursively();
        folder.getChildFile ("Resources").createDirectory();
        processor->getPresetLibrary().setFactoryPresetDir (folder.getChildFile ("Resources"));
        ::setenv ("PATH", (folder.getFullPathName() + ":" + path).toRawUTF8(), 1);
    }

    ~HelpButton() override
    {
        ::setenv ("PATH", path.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    void installOpener (int exitCode)
    {
        const auto opener = folder.getChildFile ("xdg-open");
        ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\necho opener noise\necho opener noise >&2\nsleep 0.2\nexit "
                                             + juce::String (exitCode) + "\n",
                                             false, false, "\n"));
        ASSERT_TRUE (opener.setExecutePermission (true));
    }

    void installManual() { ASSERT_TRUE (folder.getChildFile ("Resources/QuillfenHelp.pdf").replaceWithText ("%PDF")); }

    juce::String status() { return child<juce::Label> ("presetStatusLabel").getText(); }

    // Clicks the button and runs the message loop until the opener has ended; true when
    // the opener (or the shell looking for it) wrote to the test program's own outputs.
    bool clickAndWaitHearsTheOpener()
    {
        OutputCapture output (STDOUT_FILENO), errors (STDERR_FILENO);
        child<juce::Button> ("helpButton").triggerClick();
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        do
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        while (DocumentOpener::numRunning() > 0 && juce::Time::getMillisecondCounter() < end);
        const auto written = output.text() + errors.text();
        return written.find ("opener noise") != std::string::npos || written.find ("xdg-open") != std::string::npos;
    }
};

TEST_F (HelpButton, SaysWhenTheOpenerFailsAndLeavesNoChildOrOutputBehind)
{
    const struct { const char* name; bool manual; int openerExit; const char* message; } cases[] {
        { "opened", true, 0, "" },
        { "opener failed", true, 3, "The manual QuillfenHelp.pdf could not be opened" },
        { "no manual", false, 0, "The manual QuillfenHelp.pdf was not found" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.getChildFile ("Resources/QuillfenHelp.pdf").deleteFile();
        if (c.manual)
            installManual();
        installOpener (c.openerExit);

        EXPECT_FALSE (clickAndWaitHearsTheOpener());
        EXPECT_EQ (DocumentOpener::numRunning(), 0);
        EXPECT_EQ (status(), c.message);
        EXPECT_EQ (childProcesses(), 0) << "a child is left behind";
    }
}

// Without any opener on PATH the start itself fails, which is said the same way.
TEST_F (HelpButton, SaysWhenThereIsNoOpenerAtAll)
{
    installManual();
    ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (clickAndWaitHearsTheOpener());
    EXPECT_EQ (status(), "The manual QuillfenHelp.pdf could not be opened");
    EXPECT_EQ (childProcesses(), 0);
}

// The page may be closed before the opener ends; the child is reaped all the same.
TEST_F (HelpButton, ReapsTheOpenerAfterThePageIsGone)
{
    installManual();
    installOpener (3);
    child<juce::Button> ("helpButton").triggerClick();
    panel.reset();
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (DocumentOpener::numRunning() > 0 && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (childProcesses(), 0);
}
