/*
 * Drives the processor's system MIDI input against a fake platform that records the clients,
 * ports, destinations and connections made. The tests open the input through enableMidiReceive, a
 * setting, a parameter or a restored record, then read what the fake recorded or deliver raw
 * messages and look at the MIDI control's fields. Calls made on the test's own thread open the
 * input at once, while a call from another thread or a standalone start takes effect only after
 * pump().
 */
#include "support/Diagnostics.h"
#include "support/UserPreferences.h"
#include "midi/MidiFixture.h"

#include <thread>

using MidiSystemInput = MidiFixture;

TEST_F (MidiSystemInput, OpensOneClientPortAndDestinationAndReconnectsOnLaterCalls)
{
    // The source has to exist before the first call, as it is what both calls connect to.
    platform->addSource ("Keys");
    processor->enableMidiReceive();
    processor->enableMidiReceive();

    // Read while the fixture's processor is the newest instance, so the counter still equals the
    // number in its destination name.
    const auto number = std::to_string (QuillfenAudioProcessor::sNewInstancesCnt.load());
    EXPECT_EQ (platform->clientNames, std::vector<std::string> { "Quillfenclient" });
    ASSERT_EQ (platform->ports.size(), 1u);
    EXPECT_EQ (platform->ports.begin()->second.name, "QuillfenIn Port");
    ASSERT_EQ (platform->destinations.size(), 1u);
    EXPECT_EQ (platform->destinations.begin()->second.name, "QuillfenDest" + number);
    // Three entries fit one client, one port and one destination; a second call that made new
    // objects would add more.
    EXPECT_EQ (platform->manufacturers.size(), 3u);
    for (const auto& [object, text] : platform->manufacturers)
        EXPECT_EQ (text, "Harlowe");

    // connectCalls counts attempts while connected holds endpoints, so two calls for the same
    // source leave a single entry.
    EXPECT_EQ (platform->connectCalls, 2) << "the second call reconnects";
    EXPECT_EQ (platform->connected.size(), 1u);
}

TEST_F (MidiSystemInput, ConnectsOnlySourcesWithANameAndFollowsAddedSources)
{
    const auto keys = platform->addSource ("Keys");
    platform->addSource ("");
    processor->enableMidiReceive();
    EXPECT_EQ (platform->connected, std::vector<MIDIEndpointRef> { keys });

    // Adding a source to the fake connects nothing by itself; the input looks again only when it
    // is told that an object was added.
    const auto pads = platform->addSource ("Pads");
    platform->notifyAll (1); // not an addition
    EXPECT_EQ (platform->connected, std::vector<MIDIEndpointRef> { keys });
    platform->notifyAll (MIDINotification::objectAdded);
    // The exact list also shows that the rescan neither enters Keys twice nor takes in the source
    // with the empty name.
    EXPECT_EQ (platform->connected, (std::vector<MIDIEndpointRef> { keys, pads }));

    processor->getMidiControl().disconnectMidiSources();
    EXPECT_TRUE (platform->connected.empty());
    EXPECT_EQ (platform->ports.size(), 1u) << "the port and destination stay";
    EXPECT_EQ (platform->destinations.size(), 1u);
}

TEST_F (MidiSystemInput, DataFromSourcesAndTheDestinationReachesTheProcessor)
{
    processor->enableMidiReceive();
    // Status 0x90 is a note-on for channel 1, here note 60 with velocity 99.
    FakeMidiPlatform::deliver (onlyPort(), { { 0x90, 60, 99 } });
    EXPECT_EQ (processor->getMidiControl().noteVelocity, 99);
    // One delivery carries two messages, controller 1 with value 42 and then a note-off for note
    // 60. Both must be handled: a reader that stopped after the first would leave noteVelocity at
    // 99.
    FakeMidiPlatform::deliver (platform->destinations.begin()->second, { { 0xB0, 1, 42 }, { 0x80, 60, 0 } });
    EXPECT_EQ (processor->getMidiControl().wahControllerValue, 42);
    EXPECT_EQ (processor->getMidiControl().noteVelocity, 0);
}

TEST_F (MidiSystemInput, HostPathSettingKeepsTheSystemInputClosed)
{
    // Writes the field directly instead of calling its setter, so the check inside
    // enableMidiReceive is what keeps the client from being created.
    processor->getMidiControl().midiReceiveFromDAW = 1;
    processor->enableMidiReceive();
    EXPECT_TRUE (platform->clientNames.empty());
}

TEST_F (MidiSystemInput, FailuresAreQuietExceptAMissingDestination)
{
    Diagnostics::Capture capture;
    platform->serviceAvailable = false;
    processor->enableMidiReceive();
    EXPECT_TRUE (platform->ports.empty());
    EXPECT_TRUE (capture.printed().empty());

    platform->serviceAvailable = true;
    platform->destinationsAvailable = false;
    // The failed attempt must not block a later one: this call opens the port although the
    // previous call made none.
    processor->enableMidiReceive();
    const auto number = std::to_string (QuillfenAudioProcessor::sNewInstancesCnt.load());
    // The capture spans both attempts, so the single expected text also shows that the unavailable
    // service printed nothing.
    EXPECT_EQ (capture.printed(), std::vector<std::string> { "\nCould not create QuillfenDest" + number });
    FakeMidiPlatform::deliver (onlyPort(), { { 0x90, 60, 80 } });
    EXPECT_EQ (processor->getMidiControl().noteVelocity, 80) << "the port works without a destination";
}

TEST_F (MidiSystemInput, LaterInstancesNameTheirDestinationWithAHigherNumber)
{
    processor->enableMidiReceive();
    auto second = std::make_unique<QuillfenAudioProcessor>();
    second->enableMidiReceive();

    std::vector<int> numbers;
    // Compared as integers, because as text "10" would sort before "9". The check below relies on
    // the destinations being iterated with the first instance's entry first.
    for (const auto& [ref, destination] : platform->destinations)
        numbers.push_back (std::stoi (destination.name.substr (std::string ("QuillfenDest").size())));
    ASSERT_EQ (numbers.size(), 2u);
    EXPECT_LT (numbers[0], numbers[1]);

    second.reset();
    EXPECT_EQ (platform->disposedClients, 1) << "each instance disposes its own client";
}

TEST_F (MidiSystemInput, CallsFromOtherThreadsOpenOnTheMessageThread)
{
    std::thread hostThread ([this] { processor->enableMidiReceive(); });
    // Joining first proves that the call has returned, so the empty client list means the opening
    // was handed over and not merely late.
    hostThread.join();
    EXPECT_TRUE (platform->clientNames.empty());
    pump();
    EXPECT_EQ (platform->clientNames.size(), 1u);
}

TEST_F (MidiSystemInput, WhatOpensAndDisconnectsTheSystemInput)
{
    platform->addSource ("Keys");

    // enableMidiReceive is not called in this test; the parameter change alone has to open the
    // input.
    processor->setParameterValue (ParamIndex::Wah_Src, 5.4f);
    EXPECT_TRUE (platform->clientNames.empty()) << "Wah_Src 5.4";
    processor->setParameterValue (ParamIndex::Wah_Src, 7.0f);
    EXPECT_EQ (platform->clientNames.size(), 1u) << "Wah_Src 7";
    EXPECT_EQ (platform->connected.size(), 1u);

    restore (R"({"midi_receive_from_DAW": 1})");
    EXPECT_TRUE (platform->connected.empty()) << "a record choosing the host path";

    // Leaving the host path with a program-change mode set connects the source again, and the mode
    // from the record is also written to the preferences.
    restore (R"({"midi_receive_from_DAW": 0, "midi_progr_change_mode": 2})");
    EXPECT_EQ (platform->connected.size(), 1u) << "a record with a program-change mode";
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiProgChangeMode"), 2);
}

TEST_F (MidiSystemInput, SettingsAreStoredInThePreferences)
{
    platform->addSource ("Keys");
    processor->getMidiControl().setMidiChannel (4);
    // Choosing a channel stores a setting but does not open the input; turning on controller
    // reception below does.
    EXPECT_TRUE (platform->clientNames.empty());
    processor->getMidiControl().setMidiCCReceiveMode (1);
    EXPECT_EQ (platform->connected.size(), 1u);
    processor->getMidiControl().setMidiReceiveFromDAW (true);
    EXPECT_TRUE (platform->connected.empty());
    // The controller mode set above is still 1, so leaving the host path reconnects at once
    // without another call to enable the input.
    processor->getMidiControl().setMidiReceiveFromDAW (false);
    EXPECT_EQ (platform->connected.size(), 1u) << "controllers are still on";
    processor->getMidiControl().setMidiProgChangeMode (2);

    EXPECT_EQ (processor->getMidiControl().midiChannel, 4);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiChannel"), 4);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiCCReceiveMode"), 1);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiProgChangeMode"), 2);
}

TEST_F (MidiSystemInput, StandaloneReadsItsPreferencesAndOpensLater)
{
    // Written before the processor is made, because its constructor is what reads them.
    UserPreferences::writeInt ("kAppPrefMidiProgChangeMode", 1);
    UserPreferences::writeInt ("kAppPrefMidiChannel", 6);
    UserPreferences::writeInt ("kAppPrefMidiCCReceiveMode", 0);

    // JUCE takes the wrapper type from this static setting while the next processor is
    // constructed, so it has to be set just before.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto standalone = std::make_unique<QuillfenAudioProcessor>();
    // Put back so that processors made later are not taken for standalone ones.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_TRUE (standalone->isStandaloneApplication());

    EXPECT_EQ (standalone->getMidiControl().midiProgChangeMode, 1);
    EXPECT_EQ (standalone->getMidiControl().midiChannel, 6);
    EXPECT_TRUE (platform->clientNames.empty()) << "opened from the message loop, not the constructor";
    pump();
    EXPECT_EQ (platform->clientNames.size(), 1u);
}
