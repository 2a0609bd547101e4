#include "core/PluginProcessor.h"

// Preset folders are not read by this build yet: the list stays empty and every
// instance starts from the parameter defaults.

void QuillfenAudioProcessor::scanPresetFolders()
{
    userPresets.clear();
    iCloudEnabled = 0;
}

int QuillfenAudioProcessor::getUserPresetIndx (const juce::String& name) const
{
    const auto found = userPresets.find (name);
    return found != userPresets.end() ? (int) std::distance (userPresets.begin(), found) : -1;
}

bool QuillfenAudioProcessor::loadUserPreset (const juce::String&, int)
{
    return false;
}

void QuillfenAudioProcessor::loadDefault()
{
}

int QuillfenAudioProcessor::getNumPrograms()
{
    return (int) userPresets.size();
}

int QuillfenAudioProcessor::getCurrentProgram()
{
    return juce::jmax (0, getUserPresetIndx (currentUserPreset));
}

void QuillfenAudioProcessor::setCurrentProgram (int index)
{
    const bool inRange = index >= 0 && index < (int) userPresets.size();
    loadUserPreset (inRange ? *std::next (userPresets.begin(), index) : juce::String(), 1);
    refreshEditor();
}

const juce::String QuillfenAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= (int) userPresets.size())
        return {};
    return *std::next (userPresets.begin(), index);
}
