// Sends arbitrary bytes as MIDI packets into both input paths: the system input's
// packet list and the host's block. The first byte chooses the MIDI settings; the rest
// is packets, each a length byte and up to that many bytes.

#include "FuzzSupport.h"
#include "midi/MidiPackets.h"
#include "midi/MidiPlatform.h"

#include "../tests/midi/FakeMidiPlatform.h"

namespace
{
QuillfenAudioProcessor* processor = nullptr;
std::shared_ptr<FakeMidiPlatform> midi;

// The parser's promises: every message starts with a status byte, its data bytes are
// data bytes, and it never reads more messages than there are bytes.
void checkParser (const std::uint8_t* data, std::size_t length)
{
    std::size_t messages = 0;
    parseMidiPacket (data, length, [&] (int status, int data1, int data2) {
        if (status < 0x80 || status > 0xFF || data1 < 0 || data1 > 0xFF || data2 < 0 || data2 > 0xFF || ++messages > length)
        {
            std::fprintf (stderr, "message %02x %02x %02x from a packet of %zu bytes\n", status, data1, data2, length);
            std::abort();
        }
    });
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::startInTemporaryHome();
    midi = std::make_shared<FakeMidiPlatform>();
    midi->addSource ("Keyboard");
    installMidiPlatform (midi);
    processor = &FuzzSupport::makePreparedProcessor (juce::AudioProcessor::wrapperType_Undefined);
    processor->getMidiControl().setMidiProgChangeMode (1);
    FuzzSupport::runPendingMessages();
    if (midi->ports.empty())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    auto& control = processor->getMidiControl();
    const int settings = data[0];
    control.setMidiChannel ((settings & 0x0F) == 0x0F ? -1 : settings & 0x0F);
    control.setMidiProgChangeMode ((settings >> 4) & 1);
    control.setMidiCCReceiveMode ((settings >> 5) & 3);
    control.midiReceiveFromDAW = (settings >> 7) & 1;

    MIDIPacketList packets;
    juce::MidiBuffer hostMidi;
    for (std::size_t offset = 1; offset < size;)
    {
        const std::size_t length = std::min<std::size_t> (data[offset], size - offset - 1);
        const auto* bytes = data + offset + 1;
        checkParser (bytes, length);
        packets.add (bytes, length, offset);
        if (length > 0)
            hostMidi.addEvent (bytes, (int) length, (int) (offset % 512));
        offset += 1 + length;
    }

    const auto& port = midi->ports.rbegin()->second; // the input as it is open now
    port.read (&packets, port.refCon, nullptr);
    FuzzSupport::processAndCheckFinite (*processor, hostMidi);
    FuzzSupport::runPendingMessages();
    return 0;
}
