// Reads arbitrary bytes as the renderer's --preset file: its check must refuse or
// accept the file without crashing or stalling, and what it accepts must then play
// with finite output, as the renderer would apply it.

#include "FuzzSupport.h"
#include "render/PresetCheck.h"

namespace
{
QuillfenAudioProcessor* processor = nullptr;
juce::File presetFile;
juce::StringArray keys;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto home = FuzzSupport::startInTemporaryHome();
    processor = &FuzzSupport::makePreparedProcessor (juce::AudioProcessor::wrapperType_Standalone);
    keys = PresetCheck::knownKeys (*processor);
    presetFile = home.getChildFile ("preset.json");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::writeFile (presetFile, data, size);
    juce::StringArray warnings;
    juce::String error;
    if (const auto text = PresetCheck::read (presetFile, keys, warnings, error))
    {
        processor->setStateInformation (text->toRawUTF8(), (int) text->getNumBytesAsUTF8());
        FuzzSupport::runPendingMessages();
        FuzzSupport::processAndCheckFinite (*processor);
    }
    else if (error.isEmpty())
    {
        std::abort(); // a refusal always says why
    }
    return 0;
}
