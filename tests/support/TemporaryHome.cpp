#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>
#include <string>

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace
{
#if JUCE_WINDOWS
// Windows programs find the user's folders through the shell, not the environment, so
// they cannot be pointed elsewhere: the tests run only under Wine, in a prefix of their
// own (tools/test-windows.sh), never on a user's Windows account.
bool runningUnderWine()
{
    const auto ntdll = GetModuleHandleA ("ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
}
#endif
} // namespace

int runTestsInTemporaryHome (int argc, char** argv, bool keepDisplay)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (keepDisplay);
    if (! runningUnderWine())
    {
        std::cerr << "These tests write to the user's application data folder: run them under Wine "
                     "with a temporary WINEPREFIX (tools/test-windows.sh).\n";
        return 2;
    }
    const auto home = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillfen");
    home.deleteRecursively();
   #else
    char homeTemplate[] = "/tmp/quillfen-test-home-XXXXXX";
    const juce::File home (mkdtemp (homeTemplate));
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    if (! keepDisplay)
        unsetenv ("DISPLAY");
   #endif

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
