#pragma once

#include "support/Diagnostics.h"
#include "support/ProcessorFixture.h"
#include "support/UserPreferences.h"
#include "presets/CocoaStuff.h"
#include "presets/SyncedFolderService.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Files that earlier builds wrote hold a ":" in their names, which no Windows file name
// can; the tests of those files run where such names exist.
#if JUCE_WINDOWS
 #define SKIP_WHERE_FILE_NAMES_CANNOT_HOLD_COLONS() GTEST_SKIP() << "no Windows file name holds a \":\""
#else
 #define SKIP_WHERE_FILE_NAMES_CANNOT_HOLD_COLONS() (void) 0
#endif

// Fresh, empty preset folders under the test's home for every test, and a way to
// build processors after the files a test needs are in place.
class PresetFolders : public ::testing::Test
{
protected:
    // Unless a test says otherwise, the user has chosen a synced cloud folder.
    PresetFolders()
    {
        for (const auto& folder : { base().getChildFile ("Application Support"), base().getChildFile ("Mobile Documents"),
                                    localDir().getParentDirectory(), cloudDir() })
            folder.deleteRecursively();
        UserPreferences::storeFile().deleteFile();
        cloudDir().createDirectory();
        UserPreferences::writeString (SyncedFolderService::preferenceKey, cloudDir().getFullPathName());
    }

    static juce::File base() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }
    static juce::File localDir()
    {
       #if JUCE_WINDOWS
        return base().getChildFile ("Quillfen/Presets");
       #else
        return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Quillfen/Presets");
       #endif
    }

    // The synced folder chosen in the preferences.
    static juce::File cloudDir() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Synced Presets"); }

    static void chooseNoCloudFolder() { UserPreferences::writeString (SyncedFolderService::preferenceKey, {}); }

    static void writeFile (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // A state record holding only an input gain (other keys take their defaults).
    static juce::String recordWithGain (float gain, const juce::String& extra = {})
    {
        return "{\"version\": 66564, \"In Gain\": " + juce::String (gain) + extra + "}";
    }

    static std::unique_ptr<QuillfenAudioProcessor> makeProcessor() { return std::make_unique<QuillfenAudioProcessor>(); }

    static float inGain (QuillfenAudioProcessor& p) { return p.getParameterValue (ParamIndex::InGain); }

    static std::vector<juce::String> listed (QuillfenAudioProcessor& p)
    {
        const auto names = p.getPresetLibrary().getUserPresets();
        return { names.begin(), names.end() };
    }

    // Runs the message loop until the condition holds or the time is up.
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }
};
