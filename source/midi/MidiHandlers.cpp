/*
 * Turns queued MIDI events into preset loads and parameter changes. handleMidiEvent logs each
 * event and follows the handler tag it carries. The two public lookups, presetForProgramChange and
 * controllerAction, only decide what should happen; the private handlers carry it out on the
 * preset library or the plug-in control.
 */
#include "midi/MidiHandlers.h"

#include "params/MusicalTables.h"
#include "params/ParameterTable.h"
#include "presets/PresetHandler.h"
#include "support/Diagnostics.h"

#include <climits>
#include <cstdlib>

namespace
{
// Picks the preset by its position in the set; other modes search the names for a number.
constexpr int kIndexMode = 1;

// atoi's reading (leading blanks and a sign allowed, no digits gives 0), limited to int.
int leadingNumber (const juce::String& text)
{
    // strtol itself stops at the limits of long; the clamp matters where long is wider than int.
    const long number = std::strtol (text.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, number);
}

// For these, scaledShare treats the controller as an on/off control instead of a continuous one.
bool isEffectSwitch (int index)
{
    return index == ParamIndex::Phaser_On || index == ParamIndex::Chorus_On
        || index == ParamIndex::Wah_On || index == ParamIndex::Trem_On;
}

// The share of the target's range that controller value d (0..1) stands for.
float scaledShare (int index, int value, float d, const std::function<float (int)>& presentValue)
{
    if (isEffectSwitch (index))
    {
        // 0 and 127 set the switch; any other value flips it.
        if (value == 0 || value == 127)
            return d;
        // Rounds the present value to 0 or 1 and inverts it: 1.0 gives 0, 0.0 gives 1.
        return 1.0f - (float) (int) (presentValue (index) + 0.5f);
    }
    // These targets are reached over part of their range only: value 127 takes Trem_Rate to 0.4 of
    // it, and value 0 puts Phaser_Am at the middle.
    switch (index)
    {
        case ParamIndex::Phaser_Am:    return d * 0.5f + 0.5f; // upper half
        case ParamIndex::Wah_Lfo_Rate: return d * 0.5f;        // lower half
        case ParamIndex::Trem_Rate:    return d * 0.4f;
        default:                       return d;
    }
}

void handleProgramChange (const MidiEvent& event, int mode, PresetLibrary& presets)
{
    Diagnostics::printAndNotice ("Quillfen received Program Change : %x  on chan %d : %d  \n",
                                 event.status, event.channel, event.data1);

    // An empty name means no preset matches, and the present one stays loaded.
    if (const auto name = presetForProgramChange (presets.getUserPresets(), mode, event.data1); name.isNotEmpty())
        presets.loadUserPreset (name, 0);
}

void handleControlChange (const MidiEvent& event, PluginControl& control, PresetLibrary& presets)
{
    Diagnostics::printAndNotice ("Quillfen received Control Change : %x  on chan %d : %d  %d\n",
                                 event.status, event.channel, event.data1, event.data2);

    const auto action = controllerAction (event.data1, event.data2,
                                          [&control] (int index) { return control.getParameterValue (index); });
    switch (action.kind)
    {
        case ControllerAction::Kind::setParameter: control.setParameterValue (action.index, action.value, 0); break;
        case ControllerAction::Kind::nextPreset:   presets.loadNextUserPreset(); break;
        case ControllerAction::Kind::prevPreset:   presets.loadPrevUserPreset(); break;
        case ControllerAction::Kind::none:         break;
    }
}
} // namespace

// Returns an empty string when nothing matches. In index mode the set's sorted order counts from
// 0: with three presets, program 2 gives the third and program 3 gives none.
juce::String presetForProgramChange (const std::set<juce::String>& presets, int mode, int program)
{
    if (mode == kIndexMode)
        return juce::isPositiveAndBelow (program, (int) presets.size()) ? *std::next (presets.begin(), program)
                                                                          : juce::String();

    // The first match in set order wins if several names carry the same number.
    for (const auto& name : presets)
    {
        if (! name.contains (".midi"))
            continue;
        // Skips the five characters of the last marker, so "Pad.midi12" leaves "12" and answers
        // program 12.
        const auto number = name.substring (name.lastIndexOfIgnoreCase (".midi") + 5);
        // A name ending in the marker is passed over; leadingNumber would read the empty rest as 0
        // and match program 0.
        if (number.isNotEmpty() && leadingNumber (number) == program)
            return name;
    }
    return {};
}

// Has no side effects: presentValue is asked only when a switch is to be flipped. A controller
// without a mapping, or mapped to an index without a table row, gives the default action.
ControllerAction controllerAction (int controller, int value, const std::function<float (int)>& presentValue)
{
    const auto mapped = sMidiCC2Param.find (controller);
    if (mapped == sMidiCC2Param.end())
        return {};

    const int index = mapped->second;
    // The preset steps are settled before the table lookup, and the controller's value plays no
    // part in them.
    if (index == ParamIndex::NextPreset)
        return { ControllerAction::Kind::nextPreset, index, 0.0f };
    if (index == ParamIndex::PrevPreset)
        return { ControllerAction::Kind::prevPreset, index, 0.0f };

    const auto row = sParameterDefs.find (index);
    if (row == sParameterDefs.end())
        return {};

    // Malformed input may carry a data byte above 127.
    const int clamped = juce::jlimit (0, 127, value);
    const float share = scaledShare (index, clamped, (float) clamped / 127.0f, presentValue);
    const auto& def = row->second;
    // The share is laid over the parameter's own range: a share of 0.5 between 20 and 100 would
    // give 60.
    return { ControllerAction::Kind::setParameter, index, def.minValue + (def.maxValue - def.minValue) * share };
}

void handleMidiEvent (const MidiEvent& event, int progChangeMode, PluginControl& control, PresetLibrary& presets)
{
    Diagnostics::print ("Quillfen received Midi : %x  on chan %d  %d  %d \n",
                        event.status, event.channel, event.data1, event.data2);
    // The tag was set on receipt, so filtered messages arrive as none and are only logged.
    switch (event.handler)
    {
        case MidiEvent::Handler::programChange: handleProgramChange (event, progChangeMode, presets); break;
        case MidiEvent::Handler::controlChange: handleControlChange (event, control, presets); break;
        case MidiEvent::Handler::none:          break;
    }
}
