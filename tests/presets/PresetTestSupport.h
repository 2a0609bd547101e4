#pragma once

#include "support/Diagnostics.h"
#include "support/ProcessorFixture.h"
#include "support/UserPreferences.h"
#include "presets/CocoaStuff.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Fresh, empty preset folders under the test's home for every test, and a way to
// build processors after the files a test needs are in place.
class PresetFolders : public ::testing::Test
{
protected:
    PresetFolders()
    {
        base().getChildFile ("Application Support").deleteRecursively();
        base().getChildFile ("Mobile Documents").deleteRecursively();
        UserPreferences::storeFile().deleteFile();
    }

    static juce::File base() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }
    static juce::File localDir() { return base().getChildFile ("Application Support/Quillfen/userPresets"); }

    // The stand-in for the cloud folder that a plug-in uses until a container is reported.
    static juce::File cloudDir()
    {
        return base().getChildFile ("Mobile Documents")
            .getChildFile (juce::String (kCloudContainerIdentifier).replaceCharacter ('.', '~'))
            .getChildFile ("Documents");
    }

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
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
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
