#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// Every test process gets a fresh, empty home folder, so nothing reads or writes
// the real user's preferences or presets.
int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/quillfen-test-home-XXXXXX";
    const std::string home = mkdtemp (homeTemplate);
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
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
