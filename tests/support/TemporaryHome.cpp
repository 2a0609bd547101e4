#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

int runTestsInTemporaryHome (int argc, char** argv, bool keepDisplay)
{
    char homeTemplate[] = "/tmp/quillfen-test-home-XXXXXX";
    const std::string home = mkdtemp (homeTemplate);
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    if (! keepDisplay)
        unsetenv ("DISPLAY");

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (home).deleteRecursively();
    return result;
}
