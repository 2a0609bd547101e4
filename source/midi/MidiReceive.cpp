/*
 * Leads MIDI from the host's buffer and from the system input into midiReceiveCallback, which
 * stores the note velocity and wah controller value, picks a handler and posts the event to
 * midiDispatcher. The system input is opened step by step: client, port and destination, source
 * connections, then the callback. Opening or disconnecting it off the message thread becomes a
 * request to the dispatcher. The setters store their setting before they open or close the input,
 * because the opening code reads it.
 */
#include "core/PluginProcessor.h"

#include "support/UserPreferences.h"
#include "midi/MidiWrapper.h"

// The processor's MIDI input: the host path, the system input and the MIDI settings.

namespace
{
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

void QuillfenAudioProcessor::handleHostMidi (juce::MidiBuffer& midi) noexcept
{
    if (midiReceiveFromDAW != 0)
    {
        for (const auto event : midi)
        {
            // An empty event has no status byte, so bytes[0] below would read past its data.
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

void QuillfenAudioProcessor::midiReceiveCallback (int status, int channel, int data1, int data2) noexcept
{
    // Runs on the audio or MIDI receive thread: only the values the wah reads are
    // stored here; logging and the handlers run on the message thread.
    MidiEvent event { status, channel, data1, data2, MidiEvent::Handler::none };

    // Read once, so both comparisons see the same value even if setMidiChannel runs meanwhile.
    // With -1 all channels pass; an event from a filtered channel is still posted, with handler
    // none.
    const int channelFilter = midiChannel;
    if (channelFilter == -1 || channelFilter == channel)
    {
        if (status == 0xC0 && midiProgChangeMode != 0)
            event.handler = MidiEvent::Handler::programChange;

        // Only the local status changes: the event keeps 0xB0 and handler none, while the note-off
        // branch below clears the velocity.
        if (status == 0xB0 && data1 == 123)
            status = 0x80; // all notes off

        if (status == 0xB0)
        {
            if (midiCCReceiveMode != 0)
                event.handler = MidiEvent::Handler::controlChange;
            // Stored even when midiCCReceiveMode is 0, since the mode governs only the handler.
            if (data1 == wahControllerNumber)
                wahControllerValue = juce::jlimit (0, 127, data2);
        }

        // By MIDI convention a note on with velocity 0 is a note off, so 0x90 with data2 0 takes
        // the same path as 0x80.
        if (status == 0x90 && data2 == 0)
            status = 0x80;

        if (status == 0x90)
            noteVelocity = juce::jlimit (0, 127, data2);
        else if (status == 0x80)
            noteVelocity = 0;
    }

    midiDispatcher.post (event);
}

void QuillfenAudioProcessor::enableMidiReceive()
{
    // Opening creates system objects, which belongs on the message thread.
    if (! onMessageThread())
    {
        midiDispatcher.requestEnable();
        return;
    }
    if (midiReceiveFromDAW != 0)
        return;

    if (midiWrapper == nullptr)
        midiWrapper = std::make_unique<MIDI_WRAPPER::midi_wrapper> ("Quillfen", currentMidiPlatform());
    // Each step accepts what an earlier call already made, so enabling twice is harmless and a
    // failed port is tried again next time.
    if (! midiWrapper->createClient())
        return; // no system MIDI service: the host path alone serves
    if (! midiWrapper->hasInputPort() && ! midiWrapper->createPortAndDestination (sNewInstancesCnt))
        return;

    midiWrapper->connect_source_endpoints();
    midiWrapper->setCallback ([] (void* user, int status, int channel, int data1, int data2)
    {
        static_cast<QuillfenAudioProcessor*> (user)->midiReceiveCallback (status, channel, data1, data2);
    }, this);
}

void QuillfenAudioProcessor::disconnectMidiSources()
{
    if (! onMessageThread())
    {
        midiDispatcher.requestDisconnect();
        return;
    }
    // Only the source connections go; the client, port and destination stay for the next enable.
    if (midiWrapper != nullptr)
        midiWrapper->disconnectSources();
}

//==============================================================================
void QuillfenAudioProcessor::setMidiProgChangeMode (int mode)
{
    midiProgChangeMode = mode;
    UserPreferences::writeInt ("kAppPrefMidiProgChangeMode", mode);
    if (mode != 0)
        enableMidiReceive();
}

void QuillfenAudioProcessor::setMidiChannel (int channel)
{
    midiChannel = channel;
    UserPreferences::writeInt ("kAppPrefMidiChannel", channel);
}

void QuillfenAudioProcessor::setMidiCCReceiveMode (int mode)
{
    midiCCReceiveMode = mode;
    UserPreferences::writeInt ("kAppPrefMidiCCReceiveMode", mode);
    if (mode != 0)
        enableMidiReceive();
}

void QuillfenAudioProcessor::setMidiReceiveFromDAW (bool fromHost)
{
    // Set first, because enableMidiReceive returns at once while this is nonzero. The wah source
    // is rounded before the comparison below: 5.4 becomes 5 and does not open the input by itself,
    // 5.5 becomes 6 and does.
    midiReceiveFromDAW = fromHost ? 1 : 0;
    if (fromHost)
        disconnectMidiSources();
    else if ((int) (getParameterValue (ParamIndex::Wah_Src) + 0.5f) > 5 || midiProgChangeMode != 0 || midiCCReceiveMode != 0)
        enableMidiReceive();
}
