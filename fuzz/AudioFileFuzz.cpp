// Reads arbitrary bytes as the renderer's input file: the structural checks first,
// then, for a file they pass, JUCE's reader over its frames.

#include "FuzzSupport.h"
#include "engine/SignalChain.h"
#include "render/AudioFiles.h"

namespace
{
juce::File input;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    input = FuzzSupport::startInTemporaryHome().getChildFile ("input.wav");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::writeFile (input, data, size);

    juce::String problem;
    const auto info = AudioFiles::inspect (input, problem);
    if (! info)
    {
        if (problem.isEmpty())
            std::abort();
        return 0;
    }
    // A file that passes holds its frames: they cannot outnumber its bytes.
    if (info->channels < 1 || info->bitsPerSample < 8 || info->frames < 1 || info->frames > (juce::int64) size)
    {
        std::fprintf (stderr, "passed with %d channels of %d bits, %lld frames, in %zu bytes\n", info->channels,
                      info->bitsPerSample, (long long) info->frames, size);
        std::abort();
    }
    if (info->channels > MAX_CHANNELS)
        return 0; // the renderer refuses it here
    const auto audio = AudioFiles::read (input, *info, (int) info->frames);
    if (audio.getNumChannels() != 0 && (audio.getNumChannels() != info->channels || audio.getNumSamples() != (int) info->frames))
        std::abort();
    return 0;
}
