/*
 * Follows MIDI from its two entries, handleHostMidi for host buffers and midiReceiveCallback for
 * single messages, to parameters and printed lines. Note velocity and the wah value can be read as
 * soon as the call returns, while controllers and program changes act only when pump() runs the
 * message thread. Tests therefore check the first kind before pumping and the second after it. The
 * last two tests call the mapping functions directly, without a processor.
 */
#include "support/Diagnostics.h"
#include "midi/MidiFixture.h"
#include "midi/MidiHandlers.h"
#include "support/AllocationCounter.h"

#include <thread>

namespace
{
// Counts lines, not occurrences: a line that holds the text twice adds one.
int countContaining (const std::vector<std::string>& lines, const std::string& text)
{
    return (int) std::count_if (lines.begin(), lines.end(), [&] (const auto& l) { return l.find (text) != std::string::npos; });
}
} // namespace

using MidiReceive = MidiFixture;

TEST_F (MidiReceive, HostPathDeliversOnlyWhenChosenAndAlwaysEmptiesTheBuffer)
{
    prepare (2, 2, 0);
    processor->getMidiControl().midiProgChangeMode = 1;

    // The flag doubles as the expected number of printed lines, 1 when the host path is chosen and
    // 0 when it is not.
    for (const int fromHost : { 1, 0 })
    {
        Diagnostics::Capture capture;
        processor->getMidiControl().midiReceiveFromDAW = fromHost;
        // Cleared on each pass, since the 90 left by the first would otherwise fail the check in
        // the second.
        processor->getMidiControl().noteVelocity = 0;
        auto audio = makeBlock (64);
        juce::MidiBuffer midi;
        // JUCE counts channels from 1 and the receiving side from 0, so channel 1 here is printed
        // as chan 0.
        midi.addEvent (juce::MidiMessage::programChange (1, 3), 10);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 20);
        processor->processBlock (audio, midi);

        EXPECT_TRUE (midi.isEmpty()) << fromHost;
        EXPECT_EQ (processor->getMidiControl().noteVelocity, fromHost ? 90 : 0);
        pump();
        EXPECT_EQ (countContaining (capture.printed(), "Quillfen received Program Change : c0  on chan 0 : 3  \n"), fromHost);
    }
}

TEST_F (MidiReceive, HostEventsOfOneByteReadZeroDataBytes)
{
    processor->getMidiControl().midiReceiveFromDAW = 1;
    Diagnostics::Capture capture;
    juce::MidiBuffer midi;
    // A status byte with no data: 0xFA splits into f0 and channel 10, and both missing data values
    // print as 0.
    const std::uint8_t start = 0xFA;
    midi.addEvent (&start, 1, 0);
    processor->getMidiControl().handleHostMidi (midi);
    pump();
    // The only MIDI line; the instance's own start-up lines may arrive meanwhile.
    EXPECT_EQ (countContaining (capture.printed(), "Quillfen received Midi"), 1);
    EXPECT_EQ (countContaining (capture.printed(), "Quillfen received Midi : f0  on chan 10  0  0 \n"), 1);
}

TEST_F (MidiReceive, HostPathNeitherAllocatesNorWaitsForTheHandlers)
{
    processor->getMidiControl().midiReceiveFromDAW = 1;
    processor->getMidiControl().midiCCReceiveMode = 1;
    processor->getMidiControl().midiProgChangeMode = 1;
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    const auto fill = [&midi]
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 108, 127), 0);
        midi.addEvent (juce::MidiMessage::programChange (1, 2), 1);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64), 2);
    };
    fill();
    processor->getMidiControl().handleHostMidi (midi); // the first hand-off posts the message-thread wake-up
    // Filled before the counter exists, so adding the events is not counted. No pump() has run
    // since the first call, so its wake-up is still waiting.
    fill();

    ScopedAllocationCounter allocations;
    processor->getMidiControl().handleHostMidi (midi);
    // Read before pump(), because the handlers on the message thread are free to allocate.
    EXPECT_EQ (allocations.getCount(), 0);
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Phaser_On), 0.0f) << "controllers wait for the message thread";
    pump();
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Phaser_On), 1.0f);
}

TEST_F (MidiReceive, ChannelFilterNotesAndAllNotesOff)
{
    // Counted from 0, like the channel argument of the callback, so 3 lets through the messages
    // sent with 3 below.
    processor->getMidiControl().midiChannel = 3;
    processor->midiReceiveCallback (0x90, 0, 60, 100);
    EXPECT_EQ (processor->getMidiControl().noteVelocity, 0) << "other channel";
    processor->midiReceiveCallback (0x90, 3, 60, 100);
    EXPECT_EQ (processor->getMidiControl().noteVelocity, 100);
    processor->midiReceiveCallback (0x90, 3, 60, 0);
    EXPECT_EQ (processor->getMidiControl().noteVelocity, 0) << "note-on with velocity 0 is a note-off";

    // With controllers switched on, a missing Control Change line can only be due to number 123
    // itself, not to the mode.
    processor->getMidiControl().midiCCReceiveMode = 1;
    // Sounds a note again so that controller 123 has a velocity to clear.
    processor->midiReceiveCallback (0x90, 3, 60, 100);
    Diagnostics::Capture capture;
    processor->midiReceiveCallback (0xB0, 3, 123, 0);
    EXPECT_EQ (processor->getMidiControl().noteVelocity, 0) << "all notes off";
    pump();
    EXPECT_EQ (countContaining (capture.printed(), "Control Change"), 0) << "all notes off is no controller";
}

TEST_F (MidiReceive, WahControllerIsKeptEvenWithControllersOff)
{
    Diagnostics::Capture capture;
    processor->midiReceiveCallback (0xB0, 5, 1, 77);
    EXPECT_EQ (processor->getMidiControl().wahControllerValue, 77);
    // The value is limited, not masked: keeping the low seven bits of 300 would give 44 instead of
    // 127.
    processor->midiReceiveCallback (0xB0, 5, 1, 300); // malformed data byte
    EXPECT_EQ (processor->getMidiControl().wahControllerValue, 127);
    // The handlers run on the message thread, later on a loaded machine.
    for (int i = 0; i < 100 && countContaining (capture.printed(), "Quillfen received Midi") < 2; ++i)
        pump();
    // Means something only after the wait above, since before it the line could be missing just
    // because no handler had run.
    EXPECT_EQ (countContaining (capture.printed(), "Control Change"), 0);
    EXPECT_EQ (countContaining (capture.printed(), "Quillfen received Midi : b0  on chan 5  1  77 \n"), 1);
}

TEST_F (MidiReceive, EffectSwitchControllerSetsAndToggles)
{
    processor->getMidiControl().midiCCReceiveMode = 1;
    // 127 switches on and 0 switches off, while a value in between flips the present state: the
    // first 64 turns 0 into 1, the second turns 1 back into 0, and the final 1 flips it on again.
    const struct { int value; float expected; } steps[] { { 127, 1.0f }, { 0, 0.0f }, { 64, 1.0f }, { 64, 0.0f }, { 1, 1.0f } };
    for (const auto& step : steps)
    {
        processor->midiReceiveCallback (0xB0, 0, 108, step.value);
        // Each step must be handled before the next is sent, because flipping starts from the
        // parameter's value at that time.
        pump();
        EXPECT_EQ (processor->getParameterValue (ParamIndex::Phaser_On), step.expected) << step.value;
    }
}

TEST_F (MidiReceive, HandlersRunOnTheMessageThreadInArrivalOrder)
{
    processor->getMidiControl().midiCCReceiveMode = 1;
    processor->getMidiControl().midiProgChangeMode = 2;
    Diagnostics::Capture capture;

    // A real second thread, so that the check after join() can tell handling on arrival from
    // handling on the message thread. Joining first also means that all three messages are in
    // before pump() starts.
    std::thread receiveThread ([this]
    {
        processor->midiReceiveCallback (0xB0, 0, 104, 127);
        processor->midiReceiveCallback (0xC0, 0, 7, 0);
        processor->midiReceiveCallback (0xB0, 0, 104, 0);
    });
    receiveThread.join();
    EXPECT_TRUE (capture.printed().empty()) << "nothing runs on the receiving thread";

    pump();
    std::vector<std::string> handled;
    // Keeps only the controller and program lines, so other output, such as start-up lines, cannot
    // upset the comparison.
    for (const auto& line : capture.printed())
        if (line.find ("Change") != std::string::npos)
            handled.push_back (line);
    EXPECT_EQ (handled, (std::vector<std::string> {
                            "Quillfen received Control Change : b0  on chan 0 : 104  127\n",
                            "Quillfen received Program Change : c0  on chan 0 : 7  \n",
                            "Quillfen received Control Change : b0  on chan 0 : 104  0\n" }));
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Phaser_Am), 0.0f) << "the last controller value wins (lower end of the upper half)";
    EXPECT_EQ (capture.countNoticesContaining ("Quillfen received Program Change"), 1);
}

TEST (MidiControllerMap, ScalesAndStepsByTarget)
{
    // Takes the limits from the parameter table, so the expected values follow a changed range. A
    // share of 0.5 is the middle between minimum and maximum.
    const auto range = [] (int index, float share)
    {
        const auto& def = sParameterDefs.at (index);
        return def.minValue + (def.maxValue - def.minValue) * share;
    };
    // Stands in for the parameters' present values. As it reports 0, the value 64 for the switch
    // on controller 111 must flip it to 1.
    const auto present = [] (int) { return 0.0f; };
    using Kind = ControllerAction::Kind;

    // Some controllers cover part of a range: 104 runs from the middle to the top, while 114 and
    // 115 at 127 reach only 0.5 and 0.4 of theirs. The preset steps ignore the value, so even 0 on
    // 119 moves on. An unmapped controller such as 7 gives none with index -1.
    const struct { int controller, value; Kind kind; int index; float value2; } cases[] {
        { 104, 0, Kind::setParameter, ParamIndex::Phaser_Am, range (ParamIndex::Phaser_Am, 0.5f) },
        { 104, 127, Kind::setParameter, ParamIndex::Phaser_Am, range (ParamIndex::Phaser_Am, 1.0f) },
        { 114, 127, Kind::setParameter, ParamIndex::Wah_Lfo_Rate, range (ParamIndex::Wah_Lfo_Rate, 0.5f) },
        { 115, 127, Kind::setParameter, ParamIndex::Trem_Rate, range (ParamIndex::Trem_Rate, 0.4f) },
        { 102, 127, Kind::setParameter, ParamIndex::DryWet, range (ParamIndex::DryWet, 1.0f) },
        { 111, 64, Kind::setParameter, ParamIndex::Trem_On, 1.0f },
        { 119, 127, Kind::nextPreset, ParamIndex::NextPreset, 0.0f },
        { 119, 0, Kind::nextPreset, ParamIndex::NextPreset, 0.0f },
        { 118, 5, Kind::prevPreset, ParamIndex::PrevPreset, 0.0f },
        { 7, 100, Kind::none, -1, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto action = controllerAction (c.controller, c.value, present);
        EXPECT_EQ (action.kind, c.kind) << c.controller << " " << c.value;
        EXPECT_EQ (action.index, c.index) << c.controller;
        EXPECT_FLOAT_EQ (action.value, c.value2) << c.controller << " " << c.value;
    }
}

TEST (MidiProgramChange, PicksAPresetByIndexOrByNumberInItsName)
{
    // A std::set is sorted, so both an index and "first match" refer to name order, not to the
    // order written here.
    const std::set<juce::String> three { "A", "B", "C" }, four { "A", "B", "C", "D" };
    // Text after ".midi" that is no number reads as 0, as in Odd.midiX. Empty.midi has nothing
    // there and is passed over for program 0, although it sorts earlier. A blank before the number
    // is skipped, and a number too big for an int is held at 2147483647.
    const std::set<juce::String> named { "Pad.midi3", "Keys.midi3", "Odd.midiX", "Lead.MIDI12", "Blank.midi 7",
                                         "Twice.midi4.MIDI9", "Empty.midi", "Big.midi99999999999" };
    // Mode 1 uses the program as an index from 0, so 3 needs a fourth preset, and an index outside
    // the list gives an empty name. Mode 2 compares numbers in the names, where Twice.midi4.MIDI9
    // answers to its last number, 9, and not to 4.
    const struct { const std::set<juce::String>& presets; int mode, program; const char* expected; } cases[] {
        { three, 1, 3, "" },
        { four, 1, 3, "D" },
        { four, 1, -1, "" },
        { named, 2, 3, "Keys.midi3" }, // the first in list order
        { named, 2, 0, "Odd.midiX" },
        { named, 2, 12, "" },          // ".midi" must appear in lower case
        { named, 2, 7, "Blank.midi 7" },
        { named, 2, 9, "Twice.midi4.MIDI9" },
        { named, 2, 4, "" },
        { named, 2, 2147483647, "Big.midi99999999999" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presetForProgramChange (c.presets, c.mode, c.program), juce::String (c.expected))
            << "mode " << c.mode << " program " << c.program;
}
