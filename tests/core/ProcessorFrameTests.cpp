/*
 * Exercises the processor outside its audio effects: default buses per plug-in format, diagnostic
 * output, parameter registration, prepareToPlay, the instance counter, the editor and the stored
 * MIDI preferences. The format is chosen before a processor is constructed, either through
 * LoadedAs or through JUCE's setTypeOfNextNewPlugin, because construction depends on it. Both
 * settings outlive the processor, so each is put back to undefined afterwards. Editor and
 * preference tests also have to run the message loop before they look at results that arrive
 * later.
 */
#include "support/Diagnostics.h"
#include "support/UserPreferences.h"
#include "editor/PluginEditor.h"
#include "support/ProcessorFixture.h"
#include "support/OutputCapture.h"

using Frame = ProcessorFixture;

namespace
{
// Makes the processors built while it exists believe they were loaded as the given format.
class LoadedAs
{
public:
    explicit LoadedAs (juce::AudioProcessor::WrapperType type) { set (type); }
    // Goes back to undefined rather than to the previous value, so two of these must not be
    // nested: the inner one would end the outer one's effect.
    ~LoadedAs() { set (juce::AudioProcessor::wrapperType_Undefined); }

private:
    static void set (juce::AudioProcessor::WrapperType type)
    {
        // This is a static of JUCE's, shared by the whole process, so it affects each processor
        // built meanwhile and not just one.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    }
};
} // namespace

// A VST3 host may run the default layout without negotiating one, so the VST3 starts
// as stereo like the LV2, whose ports are the defaults.
TEST (Buses, ThreeActiveBusesStereoForVst3AndLv2AndSevenPointOneOtherwise)
{
    using W = juce::AudioProcessor::WrapperType;
    const struct { W type; juce::AudioChannelSet expected; } formats[] {
        { W::wrapperType_VST3, juce::AudioChannelSet::stereo() },
        { W::wrapperType_LV2, juce::AudioChannelSet::stereo() },
        { W::wrapperType_AudioUnit, juce::AudioChannelSet::create7point1() },
        { W::wrapperType_Standalone, juce::AudioChannelSet::create7point1() },
        { W::wrapperType_Undefined, juce::AudioChannelSet::create7point1() },
    };
    for (const auto& format : formats)
    {
        // Must come before the processor, whose constructor picks the default layout from the
        // format. Being declared first, it is also destroyed last.
        LoadedAs loadedAs (format.type);
        QuillfenAudioProcessor processor;
        ASSERT_EQ (processor.getBusCount (true), 2);
        ASSERT_EQ (processor.getBusCount (false), 1);

        const struct { bool isInput; int index; const char* name; } buses[] {
            { true, 0, "Input" }, { false, 0, "Output" }, { true, 1, "Sidechain" },
        };
        for (const auto& expected : buses)
        {
            auto* bus = processor.getBus (expected.isInput, expected.index);
            ASSERT_NE (bus, nullptr);
            EXPECT_EQ (bus->getName(), expected.name);
            EXPECT_EQ (bus->getCurrentLayout(), format.expected) << expected.name << " as " << format.type;
            EXPECT_TRUE (bus->isEnabled()) << expected.name;
        }
    }
}

// A host's standard output is its own: inside one, the diagnostic lines of building,
// preparing and running an instance go to the log only. Programs of our own (the
// renderer, the standalone application) still show them.
TEST (Buses, InsideAPluginHostNoDiagnosticLineReachesStandardOutput)
{
    using W = juce::AudioProcessor::WrapperType;
    for (const auto type : { W::wrapperType_VST3, W::wrapperType_LV2, W::wrapperType_Undefined })
    {
        LoadedAs loadedAs (type);
        Diagnostics::Capture log;
        OutputCapture output (STDOUT_FILENO);
        {
            // The inner scope destroys the processor before the output is read, so lines printed
            // on destruction would be caught as well.
            QuillfenAudioProcessor processor;
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
            layout.outputBuses = { juce::AudioChannelSet::stereo() };
            ASSERT_TRUE (processor.setBusesLayout (layout));
            processor.prepareToPlay (48000.0, 256);
            processor.numInChannels = 0; // the block then reports a changed channel count
            // Two main and two sidechain channels; the stereo output reuses the first two.
            juce::AudioBuffer<float> block (4, 256);
            block.clear();
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
        }
        // Lines still waiting have to be written before the captured text is read, or an unwanted
        // one could go unnoticed.
        Diagnostics::writePendingLines();
        const auto written = output.text();
        // Silence on standard output must not mean a lost message: for each format the log holds
        // the line once.
        EXPECT_EQ (log.countNoticesContaining ("Quillfen prepareToPlay  In chan 2  Out chan 2  total In 4"), 1) << type;
        if (type == W::wrapperType_Undefined)
            EXPECT_NE (written.find ("Quillfen prepareToPlay"), std::string::npos) << written;
        else
            EXPECT_EQ (written, "") << type;
    }
}

TEST_F (Frame, RegistersEightyParametersInIndexOrder)
{
    const auto& hostParameters = processor->getParameters();
    ASSERT_EQ (hostParameters.size(), 80);
    EXPECT_EQ (processor->getValueTreeState().state.getType().toString(), "AudioParams");

    // The index of a definition is also the position of its parameter in the host's list, so
    // reordering or inserting definitions shifts what a host addresses by position.
    for (const auto& [index, def] : sParameterDefs)
    {
        // juce::Array returns a null pointer for an index past its end, so the next check catches
        // a missing parameter as well as one of another type.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (hostParameters[index]);
        ASSERT_NE (parameter, nullptr) << index;
        EXPECT_EQ (parameter->getParameterID(), def.name);
        EXPECT_EQ (parameter->getName (100), def.name);
        EXPECT_EQ (parameter->range.start, def.minValue) << def.name;
        EXPECT_EQ (parameter->range.end, def.maxValue) << def.name;
        // No snapping interval and a skew of 1 make the mapping between normalised and plain
        // values linear.
        EXPECT_EQ (parameter->range.interval, 0.0f);
        EXPECT_EQ (parameter->range.skew, 1.0f);
        EXPECT_FLOAT_EQ (parameter->get(), def.defaultValue) << def.name;
        EXPECT_EQ (parameter->isAutomatable(), def.automatable != 0) << def.name;
    }
}

TEST_F (Frame, PrepareWithoutRateOrLengthKeepsTheOldOnes)
{
    processor->prepareToPlay (44100.0, 300);
    // A rate or length of zero counts as not given, and the values of the previous call stay in
    // force.
    processor->prepareToPlay (0.0, 0);
    EXPECT_EQ (processor->sampleRate, 44100.0f);
    EXPECT_EQ (processor->blockSize, 300);
}

TEST_F (Frame, PrepareClampsTheTotalInputToSixteenChannelsWithOneLogLine)
{
    Diagnostics::Capture log;
    // 12 main and 12 sidechain channels would make 24. The total stops at 16, which leaves room
    // for four sidechain channels, while the main count stays 12.
    prepare (12, 12, 12);
    EXPECT_EQ (processor->numInChannels, 12);
    EXPECT_EQ (processor->totalInChannels, 16);
    EXPECT_EQ (log.countNoticesContaining ("Quillfen prepareToPlay  In chan 12  total In 16  >  MAX_CHANNELS !!!!!!"), 1);

    const auto printed = log.printed();
    ASSERT_FALSE (printed.empty());
    // The summary line comes after the warning and shows the limited total, not 24.
    EXPECT_EQ (printed.back(), "\nQuillfen prepareToPlay  In chan 12  Out chan 12  total In 16\n");
}

TEST_F (Frame, InstanceCounterCountsConstructionsOnly)
{
    // The counter is static and other tests raise it too, including through the fixture's own
    // processor, so only differences from this starting value can be checked.
    const int before = QuillfenAudioProcessor::sNewInstancesCnt;
    auto first = std::make_unique<QuillfenAudioProcessor>();
    EXPECT_EQ (QuillfenAudioProcessor::sNewInstancesCnt, before + 1);
    auto second = std::make_unique<QuillfenAudioProcessor>();
    EXPECT_EQ (QuillfenAudioProcessor::sNewInstancesCnt, before + 2);
    first.reset();
    EXPECT_EQ (QuillfenAudioProcessor::sNewInstancesCnt, before + 2);
}

TEST_F (Frame, CreatesItsEditorAndRefreshesItOnRequest)
{
    // The pointer owns the editor, but the processor remembers it as its active one. It has to be
    // told through editorBeingDeleted before the pointer goes out of scope, since JUCE asserts
    // that a dying editor is no longer active.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<QuillfenAudioProcessorEditor*> (editor.get()), nullptr);

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (image);
    // Paints into an image, so the drawing code runs without a window on screen.
    editor->paintEntireComponent (g, false);

    // A value set without telling anyone shows on the page once the refresh has reached it.
    juce::Slider* knob = nullptr;
    // findChildWithID looks at direct children only, and the slider sits one level further down,
    // inside the page. Hence the search through each child of the editor.
    for (auto* child : editor->getChildren()) // the page, beside the resizing corner
        if (auto* found = dynamic_cast<juce::Slider*> (child->findChildWithID ("chorusSatSlider")))
            knob = found;
    ASSERT_NE (knob, nullptr);
    // 12.5 has an exact binary form, so the float parameter and the slider's double can be
    // compared for equality.
    processor->setParameterValue (ParamIndex::Chorus_Sat, 12.5f, -1);
    EXPECT_NE (knob->getValue(), 12.5);

    processor->refreshEditor();
    // The refresh arrives through the message loop, which nobody else runs here. It is run in
    // slices of 10 ms until the knob has moved, and for two seconds at most so that a failure
    // cannot hang the test.
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (knob->getValue() != 12.5 && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (knob->getValue(), 12.5);
    processor->editorBeingDeleted (editor.get());
}

// The standalone application keeps its MIDI settings in the user preferences.
class StandaloneFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this, settings stored by an earlier test would be read by the next processor.
        UserPreferences::storeFile().deleteFile();
        // The AudioProcessor constructor takes its wrapper type from this setting, so it must be
        // made before a test builds its processor. It stays in place until TearDown resets it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    }
    void TearDown() override { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

TEST_F (StandaloneFrame, FirstStartReadsZeroForEveryMidiSetting)
{
    QuillfenAudioProcessor processor;
    ASSERT_TRUE (processor.isStandaloneApplication());
    EXPECT_EQ (processor.getMidiControl().midiChannel, 0);
    EXPECT_EQ (processor.getMidiControl().midiProgChangeMode, 0);
    EXPECT_EQ (processor.getMidiControl().midiCCReceiveMode, 0);
}

TEST_F (StandaloneFrame, ReadsStoredSettingsAndWritesTheModesBack)
{
    // Only two of the three settings are stored; the program change mode is left out on purpose,
    // so that it must fall back to 0.
    UserPreferences::writeInt ("kAppPrefMidiChannel", -1);
    UserPreferences::writeInt ("kAppPrefMidiCCReceiveMode", 1);

    QuillfenAudioProcessor processor;
    EXPECT_EQ (processor.getMidiControl().midiChannel, -1);
    EXPECT_EQ (processor.getMidiControl().midiProgChangeMode, 0);
    EXPECT_EQ (processor.getMidiControl().midiCCReceiveMode, 1);

    // Gives delayed work on the message loop time to finish before the file is read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // readInt also returns 0 for a key that was never written, so only the file's text proves that
    // the missing mode was stored.
    EXPECT_TRUE (UserPreferences::storeFile().loadFileAsString().contains ("kAppPrefMidiProgChangeMode"));
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiProgChangeMode"), 0);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiCCReceiveMode"), 1);
}

TEST (UserPreferences, StoresIntegersUnderTheUsersApplicationDataFolder)
{
    EXPECT_EQ (UserPreferences::readInt ("neverWritten"), 0);
    UserPreferences::writeInt ("kAppPrefMidiChannel", 7);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiChannel"), 7);

    // The test's own home, or on Windows the (temporary) Wine prefix's application data.
   #if JUCE_WINDOWS
    const auto home = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
   #endif
    EXPECT_TRUE (UserPreferences::storeFile().isAChildOf (home));
    EXPECT_TRUE (UserPreferences::storeFile().existsAsFile());
}
