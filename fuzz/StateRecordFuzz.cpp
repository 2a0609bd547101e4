// Restores arbitrary bytes as a state record, the way a host hands back a project.
// The plug-in must then produce finite output, and the record it writes must restore
// to itself.

#include "FuzzSupport.h"
#include "midi/MidiPlatform.h"

#include "../tests/midi/FakeMidiPlatform.h"

namespace
{
QuillfenAudioProcessor* processor = nullptr;

juce::MemoryBlock record()
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::startInTemporaryHome();
    // A record's MIDI settings open the system MIDI input; this one is in memory.
    installMidiPlatform (std::make_shared<FakeMidiPlatform>());
    processor = &FuzzSupport::makePreparedProcessor (juce::AudioProcessor::wrapperType_Undefined);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    processor->setStateInformation (data, (int) size);
    FuzzSupport::runPendingMessages();
    FuzzSupport::processAndCheckFinite (*processor);

    const auto written = record();
    processor->setStateInformation (written.getData(), (int) written.getSize());
    FuzzSupport::runPendingMessages();
    const auto rewritten = record();
    if (written != rewritten)
    {
        std::fprintf (stderr, "a written record restores to another one:\n%s\n---\n%s\n", written.toString().toRawUTF8(),
                      rewritten.toString().toRawUTF8());
        std::abort();
    }
    return 0;
}
