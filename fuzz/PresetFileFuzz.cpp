// Loads arbitrary bytes as a user preset file from the preset folder, the way the
// preset menu does. The plug-in must then produce finite output, and the load must
// write no file: the temporary home holds the preset file and nothing else.

#include "FuzzSupport.h"

namespace
{
QuillfenAudioProcessor* processor = nullptr;
juce::File home, presetFile;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    home = FuzzSupport::startInTemporaryHome();
    // As the standalone application: the local preset folder only, no cloud folder.
    processor = &FuzzSupport::makePreparedProcessor (juce::AudioProcessor::wrapperType_Standalone);
    const auto folder = processor->getPresetDir (1);
    if (! folder.isAChildOf (home) || ! folder.createDirectory())
        std::abort();
    presetFile = folder.getChildFile ("Fuzzed.json");
    presetFile.replaceWithText ("{}");
    processor->getPresetLibrary().scanPresetFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::writeFile (presetFile, data, size);
    if (processor->loadUserPreset ("Fuzzed", 0) != 0)
        std::abort();
    FuzzSupport::runPendingMessages();
    FuzzSupport::processAndCheckFinite (*processor);

    if (home.findChildFiles (juce::File::findFiles, true, "*").size() != 1)
    {
        for (const auto& file : home.findChildFiles (juce::File::findFiles, true, "*"))
            std::fprintf (stderr, "in the temporary home: %s\n", file.getFullPathName().toRawUTF8());
        std::abort();
    }
    return 0;
}
