#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// File helpers of the preset folders.
namespace PresetFiles
{
    // A name that can only name a file directly inside a preset folder: not empty,
    // no path separator, not a "." or ".." step.
    bool isSafeName (const juce::String& fileStem);

    // Writes the data to a temporary file beside the target and renames it over the
    // target, so that a failed or interrupted write leaves the old file intact.
    // Creates missing parent folders.
    bool replaceAtomically (const juce::File& target, const juce::MemoryBlock& data);

    // The "Resources" folder that ships with the plug-in binary of a format.
    juce::File factoryFolder (juce::AudioProcessor::WrapperType type);
}

// Carries a host's program choice made off the message thread over to it, where
// every preset operation runs; the last choice wins.
class DeferredProgramChange : private juce::AsyncUpdater
{
public:
    explicit DeferredProgramChange (std::function<void (int)> applyOnMessageThread)
        : apply (std::move (applyOnMessageThread)) {}

    ~DeferredProgramChange() override { cancelPendingUpdate(); }

    void request (int index)
    {
        pending = index;
        triggerAsyncUpdate();
    }

private:
    void handleAsyncUpdate() override { apply (pending.load()); }

    std::function<void (int)> apply;
    std::atomic<int> pending { 0 };
};
