/*
 * Checks how raw packet bytes are cut into status, channel and two data values. Each case builds a
 * packet list, hands it to the wrapper's static read callback as the system would, and compares
 * the recorded calls in order. No port or device takes part.
 */
#include "midi/MidiWrapper.h"

#include <gtest/gtest.h>

namespace
{
struct Call
{
    int status, channel, data1, data2;
    bool operator== (const Call& other) const
    {
        return status == other.status && channel == other.channel && data1 == other.data1 && data2 == other.data2;
    }
};

// Lets gtest print a failed comparison readably. The status is in hex like the byte tables, and
// std::dec switches back for the rest.
std::ostream& operator<< (std::ostream& os, const Call& c)
{
    return os << std::hex << "(0x" << c.status << ", " << std::dec << c.channel << ", " << c.data1 << ", " << c.data2 << ")";
}

// Runs packets through the receive callback of a wrapper that records its calls.
std::vector<Call> receive (const std::vector<std::vector<std::uint8_t>>& packets, bool withCallback = true)
{
    MIDI_WRAPPER::midi_wrapper wrapper ("Quillfen", nullptr);
    std::vector<Call> calls;
    // Capturing calls by reference is sound because the read callback is invoked below, while the
    // vector is still in scope.
    if (withCallback)
        wrapper.setCallback ([&calls] (void*, int s, int c, int d1, int d2) { calls.push_back ({ s, c, d1, d2 }); }, nullptr);

    MIDIPacketList list;
    for (const auto& bytes : packets)
        list.add (bytes.data(), bytes.size());
    // The wrapper travels as the context pointer, which is how a static callback finds its object.
    MIDI_WRAPPER::midi_wrapper::myMidiInReadProc (&list, &wrapper, nullptr);
    return calls;
}
} // namespace

TEST (MidiPackets, SplitsPacketsIntoMessages)
{
    // The high half of a status byte is the status and the low half the channel: 0xC1 gives 0xC0
    // on channel 1, and 0xFA gives 0xF0 on channel 10. Data bytes the packet lacks read as 0. In
    // the system exclusive row 0xF0 takes 0x7E and 0x7F, then 0x09 and 0x01 are skipped for want
    // of a status, and 0xF7 becomes 0xF0 on channel 7.
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<Call> expected;
    } cases[] {
        { "two messages", { 0xB0, 0x07, 0x64, 0xC1, 0x05 }, { { 0xB0, 0, 7, 100 }, { 0xC0, 1, 5, 0 } } },
        { "running status is dropped", { 0x07, 0x64, 0x90, 0x40, 0x7F, 0x41, 0x7F }, { { 0x90, 0, 0x40, 0x7F } } },
        { "one-byte realtime", { 0xFA }, { { 0xF0, 10, 0, 0 } } },
        { "missing second data byte", { 0x92, 0x40 }, { { 0x90, 2, 0x40, 0 } } },
        { "channel pressure has one data byte", { 0xD3, 0x30, 0xE0, 0x00, 0x40 }, { { 0xD0, 3, 0x30, 0 }, { 0xE0, 0, 0, 0x40 } } },
        { "system exclusive split like three bytes", { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 }, { { 0xF0, 0, 0x7E, 0x7F }, { 0xF0, 7, 0, 0 } } },
        { "status alone at the end", { 0x90, 0x40, 0x7F, 0xC5 }, { { 0x90, 0, 0x40, 0x7F }, { 0xC0, 5, 0, 0 } } },
        { "empty packet", {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (receive ({ c.bytes }), c.expected) << c.what;
}

TEST (MidiPackets, WalksEveryPacketOfAListAndDropsDataWithoutCallback)
{
    // The empty packet in the middle must not end the walk, or the note-off after it would be
    // lost.
    EXPECT_EQ (receive ({ { 0x90, 0x3C, 0x64 }, {}, { 0x80, 0x3C, 0x00 } }),
               (std::vector<Call> { { 0x90, 0, 0x3C, 0x64 }, { 0x80, 0, 0x3C, 0 } }));
    EXPECT_TRUE (receive ({ { 0x90, 0x3C, 0x64 } }, false).empty());
}
