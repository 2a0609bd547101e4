// Loads the VST3 bundle that an installed package holds, the way a host does, and checks
// that it runs and carries its factory presets and manual where it looks for them.
// The bundle is named by QUILLFEN_UNPACKED_VST3 (tests/install/check-package.sh).

#include "support/PassThroughCheck.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <link.h>

namespace
{
juce::File bundleUnderTest()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("QUILLFEN_UNPACKED_VST3", {}));
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// The plug-in binary this process has loaded: the file the dynamic linker opened.
juce::File loadedPluginBinary()
{
    juce::File found;
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* result)
                     {
                         const juce::File file (juce::String::fromUTF8 (info->dlpi_name));
                         if (info->dlpi_name[0] == '/' && file.getFileName() == "Quillfen.so")
                             *static_cast<juce::File*> (result) = file;
                         return 0;
                     },
                     &found);
    return found;
}

// JUCE's VST3 host keeps a plug-in's state as XML holding the component's own state in
// base64; there, a JUCE plug-in's record is followed by the wrapper's data after a zero.
juce::MemoryBlock hostStateOf (const juce::String& record)
{
    juce::XmlElement state ("VST3PluginState");
    juce::MemoryBlock component (record.toRawUTF8(), record.getNumBytesAsUTF8());
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (state, data);
    return data;
}

juce::String recordIn (const juce::MemoryBlock& hostState)
{
    const auto state = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    if (state == nullptr || state->getChildByName ("IComponent") == nullptr
        || ! component.fromBase64Encoding (state->getChildByName ("IComponent")->getAllSubText()))
        return {};
    const auto* text = static_cast<const char*> (component.getData());
    return juce::String::fromUTF8 (text, (int) strnlen (text, component.getSize()));
}

class UnpackedVst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (bundle.isDirectory()) << "QUILLFEN_UNPACKED_VST3 names no bundle: '" << bundle.getFullPathName() << "'";
        plugin = loadBundle (bundle);
        ASSERT_NE (plugin, nullptr) << "no VST3 plug-in in " << bundle.getFullPathName();
    }

    const juce::File bundle = bundleUnderTest();
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (UnpackedVst3, RunsAsTheBuiltOne)
{
    EXPECT_EQ (plugin->getName(), "Quillfen");

    plugin->prepareToPlay (48000.0, 256);
    expectPassesThroughWithEffectsOff (*plugin);
    plugin->releaseResources();
}

// The plug-in reads its factory presets and opens its manual in the Resources folder
// beside the folder of its own binary; a host can only see that through the editor's
// menu, so the check looks at that place for the binary the host really loaded, and
// restores every preset there through the host's state calls.
TEST_F (UnpackedVst3, CarriesItsPresetsAndManualBesideItsBinary)
{
    const auto binary = loadedPluginBinary();
    ASSERT_TRUE (binary.isAChildOf (bundle)) << "loaded " << binary.getFullPathName() << ", not the binary in " << bundle.getFullPathName();
    const auto resources = binary.getParentDirectory().getParentDirectory().getChildFile ("Resources");

    juce::MemoryBlock manual;
    ASSERT_TRUE (resources.getChildFile ("QuillfenHelp.pdf").loadFileAsData (manual)) << resources.getFullPathName();
    EXPECT_TRUE (manual.toString().startsWith ("%PDF-"));

    const auto presets = resources.findChildFiles (juce::File::findFiles, false, "*.json");
    EXPECT_GE (presets.size(), 16) << resources.getFullPathName();
    for (const auto& preset : presets)
    {
        const auto text = preset.loadFileAsString();
        const auto sent = hostStateOf (text);
        plugin->setStateInformation (sent.getData(), (int) sent.getSize());
        juce::MemoryBlock restored;
        plugin->getStateInformation (restored);

        const auto stored = juce::JSON::parse (text);
        const auto state = juce::JSON::parse (recordIn (restored));
        ASSERT_NE (stored.getDynamicObject(), nullptr) << preset.getFileName() << " is no state record";
        ASSERT_NE (state.getDynamicObject(), nullptr) << preset.getFileName();
        for (const auto& [key, value] : stored.getDynamicObject()->getProperties())
        {
            const auto& back = state[key];
            if (value.isString())
                EXPECT_EQ (back.toString(), value.toString()) << preset.getFileName() << ": " << key.toString();
            else
                EXPECT_NEAR ((double) back, (double) value, 1e-4 * juce::jmax (1.0, std::abs ((double) value)))
                    << preset.getFileName() << ": " << key.toString();
        }
    }
}
