#include "support/Diagnostics.h"
#include "support/UserPreferences.h"
#include "midi/MidiFixture.h"

#include <thread>

using MidiSystemInput = MidiFixture;

TEST_F (MidiSystemInput, OpensOneClientPortAndDestinationAndReconnectsOnLaterCalls)
{
    midi->addSource ("Keys");
    processor->enableMidiReceive();
    processor->enableMidiReceive();

    const auto number = std::to_string (QuillfenAudioProcessor::sNewInstancesCnt.load());
    EXPECT_EQ (midi->clientNames, std::vector<std::string> { "Quillfenclient" });
    ASSERT_EQ (midi->ports.size(), 1u);
    EXPECT_EQ (midi->ports.begin()->second.name, "QuillfenIn Port");
    ASSERT_EQ (midi->destinations.size(), 1u);
    EXPECT_EQ (midi->destinations.begin()->second.name, "QuillfenDest" + number);
    EXPECT_EQ (midi->manufacturers.size(), 3u);
    for (const auto& [object, text] : midi->manufacturers)
        EXPECT_EQ (text, "Harlowe");

    EXPECT_EQ (midi->connectCalls, 2) << "the second call reconnects";
    EXPECT_EQ (midi->connected.size(), 1u);
}

TEST_F (MidiSystemInput, ConnectsOnlySourcesWithANameAndFollowsAddedSources)
{
    const auto keys = midi->addSource ("Keys");
    midi->addSource ("");
    processor->enableMidiReceive();
    EXPECT_EQ (midi->connected, std::vector<MIDIEndpointRef> { keys });

    const auto pads = midi->addSource ("Pads");
    midi->notifyAll (1); // not an addition
    EXPECT_EQ (midi->connected, std::vector<MIDIEndpointRef> { keys });
    midi->notifyAll (MIDINotification::objectAdded);
    EXPECT_EQ (midi->connected, (std::vector<MIDIEndpointRef> { keys, pads }));

    processor->getMidiControl().disconnectMidiSources();
    EXPECT_TRUE (midi->connected.empty());
    EXPECT_EQ (midi->ports.size(), 1u) << "the port and destination stay";
    EXPECT_EQ (midi->destinations.size(), 1u);
}

TEST_F (MidiSystemInput, DataFromSourcesAndTheDestinationReachesTheProcessor)
{
    processor->enableMidiReceive();
    FakeMidiPlatform::deliver (onlyPort(), { { 0x90, 60, 99 } });
    EXPECT_EQ (processor->getMidiControl().noteVelocity, 99);
    FakeMidiPlatform::deliver (midi->destinations.begin()->second, { { 0xB0, 1, 42 }, { 0x80, 60, 0 } });
    EXPECT_EQ (processor->getMidiControl().wahControllerValue, 42);
    EXPECT_EQ (processor->getMidiControl().noteVelocity, 0);
}

TEST_F (MidiSystemInput, HostPathSettingKeepsTheSystemInputClosed)
{
    processor->getMidiControl().midiReceiveFromDAW = 1;
    processor->enableMidiReceive();
    EXPECT_TRUE (midi->clientNames.empty());
}

TEST_F (MidiSystemInput, FailuresAreQuietExceptAMissingDestination)
{
    Diagnostics::Capture capture;
    midi->serviceAvailable = false;
    processor->enableMidiReceive();
    EXPECT_TRUE (midi->ports.empty());
    EXPECT_TRUE (capture.printed().empty());

    midi->serviceAvailable = true;
    midi->destinationsAvailable = false;
    processor->enableMidiReceive();
    const auto number = std::to_string (QuillfenAudioProcessor::sNewInstancesCnt.load());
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
    for (const auto& [ref, destination] : midi->destinations)
        numbers.push_back (std::stoi (destination.name.substr (std::string ("QuillfenDest").size())));
    ASSERT_EQ (numbers.size(), 2u);
    EXPECT_LT (numbers[0], numbers[1]);

    second.reset();
    EXPECT_EQ (midi->disposedClients, 1) << "each instance disposes its own client";
}

TEST_F (MidiSystemInput, CallsFromOtherThreadsOpenOnTheMessageThread)
{
    std::thread hostThread ([this] { processor->enableMidiReceive(); });
    hostThread.join();
    EXPECT_TRUE (midi->clientNames.empty());
    pump();
    EXPECT_EQ (midi->clientNames.size(), 1u);
}

TEST_F (MidiSystemInput, WhatOpensAndDisconnectsTheSystemInput)
{
    midi->addSource ("Keys");

    processor->setParameterValue (ParamIndex::Wah_Src, 5.4f);
    EXPECT_TRUE (midi->clientNames.empty()) << "Wah_Src 5.4";
    processor->setParameterValue (ParamIndex::Wah_Src, 7.0f);
    EXPECT_EQ (midi->clientNames.size(), 1u) << "Wah_Src 7";
    EXPECT_EQ (midi->connected.size(), 1u);

    restore (R"({"midi_receive_from_DAW": 1})");
    EXPECT_TRUE (midi->connected.empty()) << "a record choosing the host path";

    restore (R"({"midi_receive_from_DAW": 0, "midi_progr_change_mode": 2})");
    EXPECT_EQ (midi->connected.size(), 1u) << "a record with a program-change mode";
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiProgChangeMode"), 2);
}

TEST_F (MidiSystemInput, SettingsAreStoredInThePreferences)
{
    midi->addSource ("Keys");
    processor->getMidiControl().setMidiChannel (4);
    EXPECT_TRUE (midi->clientNames.empty());
    processor->getMidiControl().setMidiCCReceiveMode (1);
    EXPECT_EQ (midi->connected.size(), 1u);
    processor->getMidiControl().setMidiReceiveFromDAW (true);
    EXPECT_TRUE (midi->connected.empty());
    processor->getMidiControl().setMidiReceiveFromDAW (false);
    EXPECT_EQ (midi->connected.size(), 1u) << "controllers are still on";
    processor->getMidiControl().setMidiProgChangeMode (2);

    EXPECT_EQ (processor->getMidiControl().midiChannel, 4);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiChannel"), 4);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiCCReceiveMode"), 1);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiProgChangeMode"), 2);
}

TEST_F (MidiSystemInput, StandaloneReadsItsPreferencesAndOpensLater)
{
    UserPreferences::writeInt ("kAppPrefMidiProgChangeMode", 1);
    UserPreferences::writeInt ("kAppPrefMidiChannel", 6);
    UserPreferences::writeInt ("kAppPrefMidiCCReceiveMode", 0);

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto standalone = std::make_unique<QuillfenAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_TRUE (standalone->isStandaloneApplication());

    EXPECT_EQ (standalone->getMidiControl().midiProgChangeMode, 1);
    EXPECT_EQ (standalone->getMidiControl().midiChannel, 6);
    EXPECT_TRUE (midi->clientNames.empty()) << "opened from the message loop, not the constructor";
    pump();
    EXPECT_EQ (midi->clientNames.size(), 1u);
}
