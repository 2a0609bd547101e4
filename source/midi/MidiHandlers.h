#pragma once

#include "midi/MidiDispatcher.h"
#include "support/PluginControl.h"

#include <juce_core/juce_core.h>
#include <functional>
#include <set>

// What program changes and controllers do, on the message thread.

// The listed preset that a program change selects in the given mode (1 Index,
// otherwise Name), or an empty name when none answers.
juce::String presetForProgramChange (const std::set<juce::String>& presets, int mode, int program);

struct ControllerAction
{
    enum class Kind { none, setParameter, nextPreset, prevPreset };
    Kind kind = Kind::none;
    int index = -1;
    float value = 0.0f;
};

// What a controller value does through the controller map; presentValue gives a
// parameter's present plain value (a switch's value decides a toggle).
ControllerAction controllerAction (int controller, int value, const std::function<float (int)>& presentValue);

class PresetLibrary;

// Logs a received message and runs its handler; progChangeMode is the mode in force now.
void handleMidiEvent (const MidiEvent& event, int progChangeMode, PluginControl& control, PresetLibrary& presets);
