#include "midi/MidiControl.h"

#include "midi/MidiHandlers.h"
#include "params/ParameterTable.h"
#include "support/UserPreferences.h"

// The MIDI input of a plug-in instance: the host path, the system input and the MIDI settings.

namespace
{
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

// The preferences keep only values the settings page offers (program-change mode Off,
// Index or Name; channel All or 1 to 16; controllers off or on); a state record may
// hold any number, which the instance uses but does not store.
void storeProgChangeMode (int mode)
{
    if (mode >= 0 && mode <= 2)
        UserPreferences::writeInt ("kAppPrefMidiProgChangeMode", mode);
}

void storeChannel (int channel)
{
    if (channel >= -1 && channel <= 15)
        UserPreferences::writeInt ("kAppPrefMidiChannel", channel);
}

void storeCCReceiveMode (int mode)
{
    if (mode == 0 || mode == 1)
        UserPreferences::writeInt ("kAppPrefMidiCCReceiveMode", mode);
}
} // namespace

MidiControl::MidiControl (PluginControl& controlToUse, PresetLibrary& presetsToUse, const std::atomic<int>& instances)
    : control (controlToUse), presets (presetsToUse), instanceCount (instances)
{
}

MidiControl::~MidiControl() = default;

void MidiControl::handleHostMidi (juce::MidiBuffer& midi) noexcept
{
    if (midiReceiveFromDAW != 0)
    {
        for (const auto event : midi)
        {
            if (event.numBytes <= 0)
                continue;
            const auto* bytes = event.data;
            midiReceiveCallback (bytes[0] & 0xF0, bytes[0] & 0x0F,
                                 event.numBytes > 1 ? bytes[1] : 0,
                                 event.numBytes > 2 ? bytes[2] : 0);
        }
    }
    // The plug-in passes no MIDI on to the host.
    midi.clear();
}

void MidiControl::midiReceiveCallback (int status, int channel, int data1, int data2) noexcept
{
    // Runs on the audio or MIDI receive thread: only the values the wah reads are
    // stored here; logging and the handlers run on the message thread.
    MidiEvent event { status, channel, data1, data2, MidiEvent::Handler::none };

    const int channelFilter = midiChannel;
    if (channelFilter == -1 || channelFilter == channel)
    {
        if (status == 0xC0 && midiProgChangeMode != 0)
            event.handler = MidiEvent::Handler::programChange;

        if (status == 0xB0 && data1 == 123)
            status = 0x80; // all notes off

        if (status == 0xB0)
        {
            if (midiCCReceiveMode != 0)
                event.handler = MidiEvent::Handler::controlChange;
            if (data1 == wahControllerNumber)
                wahControllerValue = juce::jlimit (0, 127, data2);
        }

        if (status == 0x90 && data2 == 0)
            status = 0x80;

        if (status == 0x90)
            noteVelocity = juce::jlimit (0, 127, data2);
        else if (status == 0x80)
            noteVelocity = 0;
    }

    dispatcher.post (event);
}

void MidiControl::handleEvent (const MidiEvent& event)
{
    // The program change mode in force now, not when the message arrived.
    handleMidiEvent (event, midiProgChangeMode, control, presets);
}

void MidiControl::enableMidiReceive()
{
    // Opening creates system objects, which belongs on the message thread.
    if (! onMessageThread())
    {
        dispatcher.requestEnable();
        return;
    }
    if (midiReceiveFromDAW != 0)
        return;

    if (midiWrapper == nullptr)
        midiWrapper = std::make_unique<MIDI_WRAPPER::midi_wrapper> ("Quillfen", currentMidiPlatform());
    if (! midiWrapper->createClient())
        return; // no system MIDI service: the host path alone serves
    if (! midiWrapper->hasInputPort() && ! midiWrapper->createPortAndDestination (instanceCount))
        return;

    midiWrapper->connect_source_endpoints();
    midiWrapper->setCallback ([] (void* user, int status, int channel, int data1, int data2)
    {
        static_cast<MidiControl*> (user)->midiReceiveCallback (status, channel, data1, data2);
    }, this);
}

void MidiControl::disconnectMidiSources()
{
    if (! onMessageThread())
    {
        dispatcher.requestDisconnect();
        return;
    }
    if (midiWrapper != nullptr)
        midiWrapper->disconnectSources();
}

bool MidiControl::wahListensToMidi() const
{
    return (int) (control.getParameterValue (ParamIndex::Wah_Src) + 0.5f) > 5;
}

//==============================================================================
void MidiControl::setMidiProgChangeMode (int mode)
{
    midiProgChangeMode = mode;
    storeProgChangeMode (mode);
    if (mode != 0)
        enableMidiReceive();
}

void MidiControl::setMidiChannel (int channel)
{
    midiChannel = channel;
    storeChannel (channel);
}

void MidiControl::setMidiCCReceiveMode (int mode)
{
    midiCCReceiveMode = mode;
    storeCCReceiveMode (mode);
    if (mode != 0)
        enableMidiReceive();
}

void MidiControl::setMidiReceiveFromDAW (bool fromHost)
{
    midiReceiveFromDAW = fromHost ? 1 : 0;
    if (fromHost)
        disconnectMidiSources();
    else if (wahListensToMidi() || midiProgChangeMode != 0 || midiCCReceiveMode != 0)
        enableMidiReceive();
}

void MidiControl::readStandalonePreferences()
{
    midiProgChangeMode = UserPreferences::readInt ("kAppPrefMidiProgChangeMode");
    midiChannel = UserPreferences::readInt ("kAppPrefMidiChannel");
    midiCCReceiveMode = UserPreferences::readInt ("kAppPrefMidiCCReceiveMode");

    juce::MessageManager::callAsync ([safeThis = juce::WeakReference<MidiControl> (this)]
    {
        if (auto* self = safeThis.get())
        {
            storeProgChangeMode (self->midiProgChangeMode);
            if (self->midiProgChangeMode != 0)
                self->enableMidiReceive();
            storeCCReceiveMode (self->midiCCReceiveMode);
            if (self->midiCCReceiveMode != 0)
                self->enableMidiReceive();
        }
    });
}

//==============================================================================
MidiSettings MidiControl::getSettings() const noexcept
{
    return { midiChannel, midiProgChangeMode, midiCCReceiveMode, midiReceiveFromDAW };
}

void MidiControl::restoreSettings (const MidiSettings& settings)
{
    // The host path is decided with the modes the instance has so far.
    midiReceiveFromDAW = settings.receiveFromDAW;
    if (midiReceiveFromDAW != 0)
        disconnectMidiSources();
    else if (wahListensToMidi() || midiProgChangeMode != 0 || midiCCReceiveMode != 0)
        enableMidiReceive();

    midiChannel = settings.channel;
    setMidiProgChangeMode (settings.progChangeMode);
    setMidiCCReceiveMode (settings.ccReceiveMode);
}

void MidiControl::keepSettings (const MidiSettings& kept)
{
    if (midiProgChangeMode != kept.progChangeMode)
        storeProgChangeMode (kept.progChangeMode);
    if (midiCCReceiveMode != kept.ccReceiveMode)
        storeCCReceiveMode (kept.ccReceiveMode);
    midiChannel = kept.channel;
    midiProgChangeMode = kept.progChangeMode;
    midiCCReceiveMode = kept.ccReceiveMode;
    midiReceiveFromDAW = kept.receiveFromDAW;
}
