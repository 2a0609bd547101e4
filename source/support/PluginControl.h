#pragma once

#include <juce_core/juce_core.h>

// The preset texts a state record carries.
struct PresetTexts
{
    juce::String name, comment, madeBy;
};

// What the preset library and the MIDI input may ask of the plug-in they serve:
// parameters by index on plain values, the state record, the editor and the host's
// program view. The processor implements it; tests use small fakes.
class PluginControl
{
public:
    virtual ~PluginControl() = default;

    virtual float getParameterValue (int index) const = 0;
    // source -1 keeps the editor out of it; any other source marks the preset modified.
    virtual void setParameterValue (int index, float value, int source) = 0;

    // The state record as the host saves it, carrying the given preset texts.
    virtual juce::MemoryBlock saveState (const PresetTexts& texts) = 0;
    // Applies a state record, MIDI settings included.
    virtual void restoreState (const juce::MemoryBlock& record) = 0;
    // Applies a preset's state record; the MIDI settings stay as they are.
    virtual void restorePreset (const juce::MemoryBlock& record) = 0;

    // Asks an open editor to re-read everything; safe from any thread.
    virtual void refreshEditor() = 0;
    virtual bool isEditorOpen() const = 0;
    // Tells the host that the program list or the current program changed.
    virtual void programListChanged() = 0;
};
