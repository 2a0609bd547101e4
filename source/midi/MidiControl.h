#pragma once

#include "midi/MidiDispatcher.h"
#include "midi/MidiWrapper.h"
#include "support/PluginControl.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>

class PresetLibrary;

// The four MIDI settings as one value.
struct MidiSettings
{
    int channel = -1, progChangeMode = 0, ccReceiveMode = 0, receiveFromDAW = 0;
};

// The MIDI state of a plug-in instance and both ways MIDI reaches it: the host's
// blocks and the instance's own system input. Program changes and controllers are
// handled on the message thread; the wah's MIDI values are kept for the audio thread.
class MidiControl
{
public:
    // instanceCount numbers the system destination at the time it opens.
    MidiControl (PluginControl& control, PresetLibrary& presets, const std::atomic<int>& instanceCount);
    ~MidiControl();

    // Where both paths deliver: safe on the audio and the MIDI receive thread.
    void midiReceiveCallback (int status, int channel, int data1, int data2) noexcept;
    // Delivers the host's events when chosen and empties the buffer; audio thread.
    void handleHostMidi (juce::MidiBuffer& midi) noexcept;

    // Opens the system input (or asks the message thread to) unless the host path is chosen.
    void enableMidiReceive();
    void disconnectMidiSources();

    // The settings as the settings page changes them; the modes are kept in the user preferences.
    void setMidiProgChangeMode (int mode);
    void setMidiChannel (int channel);
    void setMidiCCReceiveMode (int mode);
    void setMidiReceiveFromDAW (bool fromHost);

    // The standalone application's settings from the user preferences; the modes are
    // written back and opened on the message thread.
    void readStandalonePreferences();

    MidiSettings getSettings() const noexcept;
    // A state record's settings, applied in the record's order with their side effects.
    void restoreSettings (const MidiSettings& settings);
    // Puts settings back after a preset load, and into the preferences it wrote.
    void keepSettings (const MidiSettings& kept);

    // Logs a message that reached the message thread and runs its handler.
    void handleEvent (const MidiEvent& event);

    std::atomic<int> midiChannel { -1 }, midiProgChangeMode { 0 }, midiCCReceiveMode { 0 }, midiReceiveFromDAW { 0 };

    // The wah's MIDI values, 0..127, read by the audio thread.
    static constexpr int wahControllerNumber = 1;
    std::atomic<int> wahControllerValue { 0 }, noteVelocity { 0 };

private:
    bool wahListensToMidi() const;

    PluginControl& control;
    PresetLibrary& presets;
    const std::atomic<int>& instanceCount;

    // Declared last so that the system input closes first and no MIDI arrives while
    // the rest is destroyed.
    MidiDispatcher dispatcher { *this };
    std::unique_ptr<MIDI_WRAPPER::midi_wrapper> midiWrapper;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiControl)
    JUCE_DECLARE_NON_COPYABLE (MidiControl)
};
