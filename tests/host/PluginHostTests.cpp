// Loads the built VST3 and LV2 plug-ins with the framework's hosting classes and
// checks what a host sees.

#include "params/ParameterTable.h"
#include "params/ParameterText.h"
#include "support/OutputCapture.h"
#include "support/PassThroughCheck.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
#if JUCE_PLUGINHOST_LV2
juce::File lv2BundleInUserFolder()
{
    // The LV2 host looks only in the standard folders, so the bundle is copied into
    // the test's own home.
    const auto target = juce::File ("~/.lv2/Quillfen.lv2");
    if (! target.isDirectory())
        juce::File (QUILLFEN_LV2_DIR).copyDirectoryTo (target);
    return target;
}
#endif

// The bundle the build made, or another copy of it (an installed one) named by
// QUILLFEN_VST3_UNDER_TEST. JUCE's VST3 host on Windows takes the bundle's binary itself,
// as a host finds it when it scans the bundle.
juce::String vst3Bundle()
{
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("QUILLFEN_VST3_UNDER_TEST", {});
    const auto bundle = chosen.isNotEmpty() ? juce::File (chosen) : juce::File (QUILLFEN_VST3_PATH);
   #if JUCE_WINDOWS
    return bundle.getChildFile ("Contents/x86_64-win/Quillfen.vst3").getFullPathName();
   #else
    return bundle.getFullPathName();
   #endif
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);
    if (types.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

void checkWhatAHostSees (juce::AudioPluginInstance& plugin, bool inIndexOrder)
{
    EXPECT_EQ (plugin.getName(), "Quillfen");
    EXPECT_TRUE (plugin.acceptsMidi()) << "hosts only send MIDI to a plug-in with an event input";

    // Buses
    ASSERT_EQ (plugin.getBusCount (true), 2);
    ASSERT_EQ (plugin.getBusCount (false), 1);
    EXPECT_EQ (plugin.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin.getBus (true, 1)->getName(), "Sidechain");
    // Stereo until the host negotiates otherwise, what most tracks are.
    for (const auto* bus : { plugin.getBus (true, 0), plugin.getBus (false, 0), plugin.getBus (true, 1) })
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo()) << bus->getName();

    // Parameters: names, ranges (read back through their texts) and defaults. The
    // wrappers add a host bypass parameter; LV2 hosts list parameters in their own order.
    // A VST3 host asks the plug-in for its texts; the LV2 host prints the plain number.
    const bool showsPluginTexts = plugin.getPluginDescription().pluginFormatName != "LV2";
    const auto& parameters = plugin.getParameters();
    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* parameter : parameters)
        byName[parameter->getName (100)] = parameter;
    // The VST3 wrapper adds 2080 stand-ins that carry MIDI controllers; they are flagged
    // hidden, which this host does not read, and cannot be automated. Hosts show the
    // plug-in's own parameters and the bypass.
    const auto isOwn = [] (juce::AudioProcessorParameter* parameter)
    {
        const auto name = parameter->getName (100);
        return name == "Bypass" || findParameterIndex (name) >= 0;
    };
    EXPECT_EQ (std::count_if (parameters.begin(), parameters.end(), isOwn), byName.count ("Bypass") != 0 ? 81 : 80);
    for (auto* parameter : parameters)
        if (! isOwn (parameter))
            ASSERT_FALSE (parameter->isAutomatable()) << parameter->getName (100);

    for (const auto& [index, def] : sParameterDefs)
    {
        auto* parameter = byName[def.name];
        ASSERT_NE (parameter, nullptr) << def.name;
        if (inIndexOrder)
            EXPECT_EQ (parameters[index], parameter) << def.name;
        if (showsPluginTexts)
        {
            for (const auto& [normalised, value] : { std::pair { 0.0f, def.minValue }, std::pair { 1.0f, def.maxValue } })
            {
                const auto text = valueToText (def.text, value);
                EXPECT_EQ (parameter->getText (normalised, 64), text) << def.name;
                EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text) << def.name;
            }
        }
        else
        {
            EXPECT_NEAR (parameter->getText (0.0f, 64).getFloatValue(), def.minValue, 1e-3) << def.name;
            EXPECT_NEAR (parameter->getText (1.0f, 64).getFloatValue(), def.maxValue, 1e-3 * def.maxValue) << def.name;
        }
        EXPECT_NEAR (parameter->getDefaultValue(), (def.defaultValue - def.minValue) / (def.maxValue - def.minValue), 1e-5) << def.name;
    }

    // State round trip: restoring a saved state gives the same state back
    auto* wahFreq = byName["Wah_Freq"];
    wahFreq->setValueNotifyingHost (0.25f);
    juce::MemoryBlock saved, restored;
    plugin.getStateInformation (saved);
    wahFreq->setValueNotifyingHost (0.75f);
    plugin.setStateInformation (saved.getData(), (int) saved.getSize());
    plugin.getStateInformation (restored);
    EXPECT_EQ (restored, saved);

    // Audio passes through with every effect off. An LV2 plug-in keeps the channel
    // counts of its ports, so a refused stereo layout leaves the default one.
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() };
    stereo.outputBuses = { juce::AudioChannelSet::stereo() };
    plugin.setBusesLayout (stereo);
    plugin.prepareToPlay (48000.0, 256);

    expectPassesThroughWithEffectsOff (plugin);
    plugin.releaseResources();
}
} // namespace

TEST (HostedPlugin, Vst3BundleLoadsAndBehaves)
{
    juce::VST3PluginFormat format;
    auto plugin = load (format, vst3Bundle());
    ASSERT_NE (plugin, nullptr) << "no VST3 plug-in in " << vst3Bundle();
    checkWhatAHostSees (*plugin, true);
}

#if JUCE_PLUGINHOST_LV2
TEST (HostedPlugin, Lv2BundleLoadsAndBehaves)
{
    lv2BundleInUserFolder();
    juce::LV2PluginFormat format;
    auto plugin = load (format, QUILLFEN_LV2_URI);
    ASSERT_NE (plugin, nullptr) << "no LV2 plug-in with the URI " << QUILLFEN_LV2_URI;
    checkWhatAHostSees (*plugin, false);
}
#endif

// A host's standard output is its own: loading, preparing, running and deleting the
// plug-in (which writes the audio thread's last lines) puts nothing there.
TEST (HostedPlugin, NothingReachesTheHostsStandardOutput)
{
    juce::VST3PluginFormat vst3;
    std::vector<std::pair<juce::AudioPluginFormat*, juce::String>> formats { { &vst3, vst3Bundle() } };
   #if JUCE_PLUGINHOST_LV2
    lv2BundleInUserFolder();
    juce::LV2PluginFormat lv2;
    formats.emplace_back (&lv2, QUILLFEN_LV2_URI);
   #endif
    for (const auto& [format, identifier] : formats)
    {
        OutputCapture output (STDOUT_FILENO);
        {
            auto plugin = load (*format, identifier);
            ASSERT_NE (plugin, nullptr) << identifier;
            plugin->prepareToPlay (48000.0, 256);
            juce::AudioBuffer<float> block (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 256);
            block.clear();
            juce::MidiBuffer midi;
            plugin->processBlock (block, midi);
            plugin->releaseResources();
        }
        EXPECT_EQ (output.text(), "") << identifier;
    }
}

#if JUCE_PLUGINHOST_LV2
TEST (HostedPlugin, Lv2ReportsItsValuesToTheHost)
{
    // A default preset the user saved starts a new instance away from the parameters'
    // defaults, and an LV2 host learns values only from the plug-in's notifications.
    const auto presets = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Quillfen/Presets");
    const auto defaultPreset = presets.getChildFile ("QuillfenDefault.json");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (defaultPreset.replaceWithText ("{\"version\": 66564, \"In Gain\": 7, \"Dry Wet\": 40, \"Phaser_On\": 1}"));

    lv2BundleInUserFolder();
    juce::LV2PluginFormat format;
    auto plugin = load (format, QUILLFEN_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    defaultPreset.deleteFile();

    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* parameter : plugin->getParameters())
        byName[parameter->getName (100)] = parameter;

    plugin->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 256);
    block.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);

    EXPECT_NEAR (byName["In Gain"]->getValue(), (7.0f + 30.0f) / 60.0f, 1e-4f);
    EXPECT_NEAR (byName["Dry Wet"]->getValue(), 0.4f, 1e-4f);
    EXPECT_EQ (byName["Phaser_On"]->getValue(), 1.0f);
    plugin->releaseResources();
}
#endif

// All four effects in series over a fixed signal. The block is written to
// QUILLFEN_HOSTED_BLOCK_OUT when that is set; when QUILLFEN_HOSTED_BLOCK_REFERENCE names
// such a file from another build (the Windows build's test compares with the Linux
// one's), the block must match it.
TEST (HostedPlugin, Vst3SoundsAsTheReferenceBuild)
{
    juce::VST3PluginFormat format;
    auto plugin = load (format, vst3Bundle());
    ASSERT_NE (plugin, nullptr);
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100).endsWith ("_On"))
            parameter->setValueNotifyingHost (1.0f);

    constexpr int blockSize = 512, blocks = 32;
    plugin->prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> block (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    juce::MemoryOutputStream output;
    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, 0.4f * std::sin (0.013f * (float) (b * blockSize + i) * (1.0f + 0.5f * (float) c)));
        plugin->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.write (block.getReadPointer (c), sizeof (float) * blockSize);
    }
    plugin->releaseResources();

    const auto outPath = juce::SystemStats::getEnvironmentVariable ("QUILLFEN_HOSTED_BLOCK_OUT", {});
    if (outPath.isNotEmpty())
        ASSERT_TRUE (juce::File (outPath).replaceWithData (output.getData(), output.getDataSize()));

    const auto referencePath = juce::SystemStats::getEnvironmentVariable ("QUILLFEN_HOSTED_BLOCK_REFERENCE", {});
    if (referencePath.isEmpty())
        GTEST_SKIP() << "no reference block to compare with";
    juce::MemoryBlock reference;
    ASSERT_TRUE (juce::File (referencePath).loadFileAsData (reference)) << referencePath;
    ASSERT_EQ (reference.getSize(), output.getDataSize());
    const auto* expected = static_cast<const float*> (reference.getData());
    const auto* got = static_cast<const float*> (output.getData());
    float largest = 0.0f;
    for (size_t i = 0; i < reference.getSize() / sizeof (float); ++i)
        largest = std::max (largest, std::abs (expected[i] - got[i]));
    std::cout << "largest difference to the reference build: " << largest << "\n";
    EXPECT_LE (largest, 1e-5f);
}

// The editor opens in a host's window and closes again, where there is a display.
TEST (HostedPlugin, Vst3EditorOpensAndCloses)
{
   #if ! JUCE_WINDOWS
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";
   #endif
    juce::VST3PluginFormat format;
    auto plugin = load (format, vst3Bundle());
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("host", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    EXPECT_GE (editor->getWidth(), 640);
    EXPECT_GE (editor->getHeight(), 480);
    window.clearContentComponent();
    editor.reset();
}
