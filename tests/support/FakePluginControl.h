#pragma once

#include "params/ParameterTable.h"
#include "support/PluginControl.h"

#include <array>
#include <functional>
#include <vector>

// Stands in for the processor where presets and MIDI reach it: parameter values in
// an array, and a record of the state saves, restores and notifications asked for.
struct FakePluginControl : PluginControl
{
    std::array<float, kNumParameterIndices> values {};
    std::vector<PresetTexts> saves;
    std::vector<juce::String> restores; // "state:<record>" or "preset:<record>"
    int refreshes = 0, programListChanges = 0;
    bool editorOpen = false;
    std::function<void()> duringSave; // runs inside saveState

    float getParameterValue (int index) const override { return values[(size_t) index]; }
    void setParameterValue (int index, float value, int) override { values[(size_t) index] = value; }

    juce::MemoryBlock saveState (const PresetTexts& texts) override
    {
        saves.push_back (texts);
        if (duringSave)
            duringSave();
        const juce::String record = "{\"currentUserPreset\": \"" + texts.name + "\"}";
        return { record.toRawUTF8(), record.getNumBytesAsUTF8() };
    }
    void restoreState (const juce::MemoryBlock& record) override { restores.push_back ("state:" + record.toString()); }
    void restorePreset (const juce::MemoryBlock& record) override { restores.push_back ("preset:" + record.toString()); }

    void refreshEditor() override { ++refreshes; }
    bool isEditorOpen() const override { return editorOpen; }
    void programListChanged() override { ++programListChanges; }
};
