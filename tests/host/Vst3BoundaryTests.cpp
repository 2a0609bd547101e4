// The built VST3 bundle at its boundary: buses negotiated and fed the way Ardour does
// it, process() without a heap allocation, the parameter list a host shows, and MIDI
// controllers, which a VST3 host can only deliver as parameter changes.

#include "host/RawVst3Host.h"
#include "params/ParameterTable.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace
{
using namespace RawVst3;
namespace SpeakerArr = Steinberg::Vst::SpeakerArr;
using Steinberg::Vst::ParameterInfo;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// A fresh instance rises from silence: the bypass fade and the dry/wet glide arrive
// after 4096 and 4800 samples.
constexpr int settlingBlocks = 24;

// A different sine per channel and bus, so a channel that lands on the wrong output shows.
float testSignal (int bus, int channel, int sample)
{
    const float amplitude = bus == 0 ? 0.5f : 0.9f;
    return amplitude * std::sin (0.05f * (1.0f + 0.13f * (float) (channel + 8 * bus)) * (float) sample + (float) channel);
}

float normalised (int index, float value)
{
    const auto& def = sParameterDefs.at (index);
    return (value - def.minValue) / (def.maxValue - def.minValue);
}

// A component state whose JSON record has some keys replaced. The record is the text up
// to the first zero byte; the framework's private data after it is kept as it is.
std::string withRecordKeys (const std::string& state, const std::map<juce::String, juce::var>& keys)
{
    const auto end = state.find ('\0');
    const auto text = state.substr (0, end);
    auto record = juce::JSON::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));
    if (record.getDynamicObject() == nullptr)
    {
        ADD_FAILURE() << "the state does not start with a JSON record: " << text.substr (0, 80);
        return state;
    }
    for (const auto& [key, value] : keys)
        record.getDynamicObject()->setProperty (key, value);
    return juce::JSON::toString (record, true).toStdString() + (end == std::string::npos ? std::string() : state.substr (end));
}

class RawVst3Boundary : public ::testing::Test
{
protected:
    Module module { QUILLFEN_VST3_PATH };

    std::unique_ptr<Plugin> loadPlugin()
    {
        auto plugin = std::make_unique<Plugin> (module);
        EXPECT_TRUE (plugin->isLoaded()) << plugin->getError();
        return plugin->isLoaded() ? std::move (plugin) : nullptr;
    }

    // The parameter of each table row, by its title in the controller's list.
    std::map<int, Steinberg::Vst::ParamID> rowIds (const Plugin& plugin)
    {
        std::map<int, Steinberg::Vst::ParamID> ids;
        for (const auto& [index, def] : sParameterDefs)
        {
            ids[index] = plugin.findParameter (def.name.toStdString());
            EXPECT_NE (ids[index], Steinberg::Vst::kNoParamId) << def.name;
        }
        return ids;
    }
};
} // namespace

// Every bus starts as stereo: a host that runs the defaults without negotiating (as
// Ardour does on tracks without strict I/O) then runs two channels, not eight.
TEST_F (RawVst3Boundary, EveryBusStartsAsStereo)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getArrangement (Steinberg::Vst::kInput, 0), SpeakerArr::kStereo);
    EXPECT_EQ (plugin->getArrangement (Steinberg::Vst::kInput, 1), SpeakerArr::kStereo);
    EXPECT_EQ (plugin->getArrangement (Steinberg::Vst::kOutput, 0), SpeakerArr::kStereo);
}

// Ardour negotiates a main input smaller than a 7.1 output, deactivates the sidechain,
// and then still passes every bus with 8 channels. The arranged channels are the first
// ones: with every effect off they come through unchanged, and what the host passes
// beyond them neither leaks in nor comes out.
TEST_F (RawVst3Boundary, ArdourArrangementsPassAudioThrough)
{
    const Steinberg::Vst::SpeakerArrangement surround = SpeakerArr::k71Music;

    struct Case
    {
        const char* name;
        Steinberg::Vst::SpeakerArrangement input, output;
    };
    const Case cases[] {
        { "mono in, 7.1 out", SpeakerArr::kMono, surround },
        { "stereo in, 7.1 out", SpeakerArr::kStereo, surround },
        { "4 channels in, 7.1 out", SpeakerArr::k40Music, surround },
        // The output arrangement is smaller than the 8 channels passed, too.
        { "stereo in, stereo out", SpeakerArr::kStereo, SpeakerArr::kStereo },
    };
    constexpr int hostChannels = 8;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);

        const Layout layout { { { c.input, true, hostChannels }, { c.input, false, hostChannels } },
                              { { c.output, true, hostChannels } } };
        ASSERT_EQ (plugin->prepare (layout, sampleRate, blockSize), "");

        for (int bus = 0; bus < 2; ++bus)
            for (int ch = 0; ch < hostChannels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    plugin->input (bus, ch)[i] = testSignal (bus, ch, i);

        for (int block = 0; block < settlingBlocks; ++block)
        {
            for (int ch = 0; ch < hostChannels; ++ch)
                std::fill_n (plugin->output (0, ch), blockSize, 0.25f); // stale host memory
            ASSERT_EQ (plugin->process (blockSize), Steinberg::kResultTrue);
        }

        // Beyond its inputs the plug-in repeats its last input channel on the outputs
        // (its rule for more outputs than inputs); beyond the arrangement all is silent.
        const int arrangedIn = SpeakerArr::getChannelCount (c.input);
        const int arrangedOut = SpeakerArr::getChannelCount (c.output);
        for (int ch = 0; ch < hostChannels; ++ch)
        {
            float worst = 0.0f;
            for (int i = 0; i < blockSize; ++i)
            {
                const float expected = ch < arrangedOut ? testSignal (0, std::min (ch, arrangedIn - 1), i) : 0.0f;
                worst = std::max (worst, std::abs (plugin->output (0, ch)[i] - expected));
            }
            EXPECT_LT (worst, 1e-5f) << "output channel " << ch; // the sines peak at 0.5: silence fails
        }
    }
}

// Hosts list what is not hidden: the table's parameters and the bypass. The stand-ins
// that carry MIDI controllers into the plug-in are hidden and cannot be automated, and
// the controller mapping leads to them.
TEST_F (RawVst3Boundary, HostsListOnlyThePluginsOwnParameters)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    std::map<std::string, const parameter_def*> rows;
    for (const auto& [index, def] : sParameterDefs)
        rows[def.name.toStdString()] = &def;

    const auto infos = plugin->getParameterInfos();
    std::set<Steinberg::Vst::ParamID> hidden;
    int listed = 0, bypasses = 0;
    for (const auto& info : infos)
    {
        const bool automatable = (info.flags & ParameterInfo::kCanAutomate) != 0;
        if ((info.flags & ParameterInfo::kIsHidden) != 0)
        {
            hidden.insert (info.id);
            EXPECT_FALSE (automatable) << toAscii (info.title);
            continue;
        }

        ++listed;
        if ((info.flags & ParameterInfo::kIsBypass) != 0)
        {
            ++bypasses;
            EXPECT_TRUE (automatable);
            continue;
        }
        const auto row = rows.find (toAscii (info.title));
        ASSERT_NE (row, rows.end()) << "a listed parameter outside the table: " << toAscii (info.title);
        EXPECT_EQ (automatable, row->second->automatable != 0) << row->first;
    }
    EXPECT_EQ (listed, (int) sParameterDefs.size() + 1);
    EXPECT_EQ (bypasses, 1);

    // 16 channels of 128 controllers, aftertouch and pitch bend.
    EXPECT_EQ (hidden.size(), 16u * Steinberg::Vst::kCountCtrlNumber);
    for (const int channel : { 0, 15 })
        for (const Steinberg::Vst::CtrlNumber number : { 1, 108, (int) Steinberg::Vst::kPitchBend })
        {
            const auto id = plugin->getControllerParameter (channel, number);
            ASSERT_TRUE (id.has_value()) << channel << ", " << number;
            EXPECT_EQ (hidden.count (*id), 1u) << channel << ", " << number;
        }
}

// Ardour sends a program both to the controller, from a thread of its own, and as a
// point of the program parameter in process(); while it reopens a project it may do
// so before restoring the project's state. The restored state wins over a program
// chosen before it; a program chosen after it loads its preset, unless it is the
// preset the state names.
TEST_F (RawVst3Boundary, ARestoredProjectWinsOverAProgramChosenBeforeIt)
{
    const auto presets = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Quillfen/Presets");
    ASSERT_TRUE (presets.createDirectory());
    for (const auto& [name, gain] : { std::pair { "A", 1 }, std::pair { "B", 2 }, std::pair { "C", 3 } })
        ASSERT_TRUE (presets.getChildFile (juce::String ("Program ") + name + ".json")
                         .replaceWithText ("{\"version\": 66564, \"In Gain\": " + juce::String (gain) + "}"));
    // Later tests of this process expect no programs.
    const struct RemovedAtTheEnd { juce::File folder; ~RemovedAtTheEnd() { folder.deleteRecursively(); } } removed { presets };

    const auto recordOf = [] (const std::string& state)
    { return juce::JSON::parse (juce::String::fromUTF8 (state.data(), (int) state.find ('\0'))); };

    // The controller passes on only a program other than the current one; a new
    // instance's current program is the first.
    // Whether the plug-in's message thread takes the program before the restore is up to
    // the threads' timing, so the first case runs several times.
    struct Case { const char* name; bool programFirst; int program; float gain; const char* current; int runs; };
    const Case cases[] {
        { "program C, then the project restored", true, 2, 5.0f, "Program B", 8 },
        { "the project restored, then program C", false, 2, 3.0f, "Program C", 1 },
        { "the project restored, then program A", false, 0, 1.0f, "Program A", 1 },
        { "the project restored, then its own preset as the program", false, 1, 5.0f, "Program B", 1 },
    };
    for (const auto& c : cases)
        for (int run = 0; run < c.runs; ++run)
        {
            SCOPED_TRACE (c.name);
            auto plugin = loadPlugin();
            ASSERT_NE (plugin, nullptr);
            const Layout stereo { { { SpeakerArr::kStereo, true, 2 }, { SpeakerArr::kStereo, false, 2 } },
                                  { { SpeakerArr::kStereo, true, 2 } } };
            ASSERT_EQ (plugin->prepare (stereo, sampleRate, blockSize), "");

            Steinberg::Vst::ParamID programId = Steinberg::Vst::kNoParamId;
            int32 programCount = 0;
            for (const auto& info : plugin->getParameterInfos())
                if ((info.flags & ParameterInfo::kIsProgramChange) != 0)
                {
                    programId = info.id;
                    programCount = info.stepCount + 1;
                }
            ASSERT_NE (programId, Steinberg::Vst::kNoParamId);
            ASSERT_EQ (programCount, 3);
            const double program = (double) c.program / (double) (programCount - 1); // the list is in name order

            // The project: preset B with its gain changed to 5.
            const auto project = withRecordKeys (plugin->getState(), { { "currentUserPreset", "Program B" }, { "In Gain", 5 } });

            ParameterChanges changes;
            const auto chooseProgram = [&]
            {
                plugin->getController().setParamNormalized (programId, program);
                changes.clear();
                ASSERT_TRUE (changes.set (programId, 0, program));
                plugin->process (blockSize, &changes);
            };
            if (c.programFirst)
            {
                chooseProgram();
                ASSERT_TRUE (plugin->setState (project));
            }
            else
            {
                ASSERT_TRUE (plugin->setState (project));
                chooseProgram();
            }

            // A program choice is carried over to the plug-in's message thread: wait until the
            // expected state shows, and a while longer for anything still on its way.
            const auto deadline = juce::Time::getMillisecondCounter() + 3000;
            while ((float) recordOf (plugin->getState())["In Gain"] != c.gain && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (10);
            juce::Thread::sleep (300);
            const auto record = recordOf (plugin->getState());
            EXPECT_FLOAT_EQ ((float) record["In Gain"], c.gain);
            EXPECT_EQ (record["currentUserPreset"].toString(), c.current);
            // A host that heard a preset's values, before the restore too, ends up with the
            // values the plug-in holds, since it saves those with the project.
            if (const auto heard = plugin->getHostView().lastEdit (rowIds (*plugin).at (ParamIndex::InGain)))
                EXPECT_NEAR (*heard, normalised (ParamIndex::InGain, c.gain), 1e-6) << "what the host shows";
            plugin->stop();
        }
}

// Whatever the host changes within or between blocks, process() allocates nothing once
// the plug-in has been prepared: every effect and routing, parameter changes inside
// blocks, notes and controllers, tempo and transport, the host's bypass and odd block
// lengths, on several layouts, each prepared anew with the plug-in inactive.
TEST_F (RawVst3Boundary, ProcessNeverAllocates)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto ids = rowIds (*plugin);
    const Steinberg::Vst::SpeakerArrangement surround = SpeakerArr::k71Music;

    // Host MIDI reaches the plug-in's handlers only with this setting.
    ASSERT_TRUE (plugin->setState (withRecordKeys (plugin->getState(), { { "midi_receive_from_DAW", 1 } })));

    Steinberg::Vst::ParamID bypass = Steinberg::Vst::kNoParamId;
    for (const auto& info : plugin->getParameterInfos())
        if ((info.flags & ParameterInfo::kIsBypass) != 0)
            bypass = info.id;
    ASSERT_NE (bypass, Steinberg::Vst::kNoParamId);
    const auto modWheel = plugin->getControllerParameter (0, 1);
    const auto phaserController = plugin->getControllerParameter (0, 108);
    const auto brightness = plugin->getControllerParameter (0, 74);
    ASSERT_TRUE (modWheel && phaserController && brightness);

    ParameterChanges changes;
    EventList events;
    Steinberg::Vst::ProcessContext context {};
    context.sampleRate = sampleRate;
    context.tempo = 120.0;
    context.timeSigNumerator = context.timeSigDenominator = 4;

    namespace P = ParamIndex;
    const auto set = [&] (int index, int offset, float plainValue)
    { ASSERT_TRUE (changes.set (ids.at (index), offset, normalised (index, plainValue))); };
    const auto route = [&] (int offset, int wah, int chorus, int phaser)
    {
        set (P::Wah_OutDest, offset, (float) wah);
        set (P::Chorus_OutDest, offset, (float) chorus);
        set (P::Phaser_OutDest, offset, (float) phaser);
    };
    const auto allOn = [&] (int offset)
    {
        for (const int index : { P::Wah_On, P::Chorus_On, P::Phaser_On, P::Trem_On })
            set (index, offset, 1.0f);
    };

    // What the host hands over in block b of a step; the changes and events are empty
    // when it is called.
    struct Step
    {
        const char* name;
        int blocks;
        std::function<void (int b)> fill;
        int blockLength = blockSize;
        bool audible = false; // the effects are heard in the last block: the changes arrived
    };
    const Step steps[] {
        { "all four effects on in series", 8, [&] (int b) { if (b == 0) { route (0, 1, 4, 3); allOn (0); } }, blockSize, true },
        { "parallel", 8, [&] (int b) { if (b == 0) route (64, 0, 0, 0); } },
        { "wah into the phaser, chorus into the tremolo", 6, [&] (int b) { if (b == 0) route (0, 4, 3, 0); } },
        { "wah into the tremolo, chorus into the phaser into the tremolo", 6, [&] (int b) { if (b == 0) route (0, 3, 4, 3); } },
        { "wah into the chorus into the tremolo", 6, [&] (int b) { if (b == 0) route (0, 1, 3, 0); } },
        { "effects switched off and on while fading", 8, [&] (int b)
          {
              const float on = b % 2 == 0 ? 0.0f : 1.0f;
              set (P::Wah_On, 0, on);
              set (P::Chorus_On, 50, 1.0f - on);
              set (P::Phaser_On, 100, on);
              set (P::Trem_On, 150, 1.0f - on);
          } },
        { "automation inside every block", 8, [&] (int b)
          {
              allOn (0);
              for (int offset = 0; offset < blockSize; offset += 64)
              {
                  const double share = (double) ((b * blockSize + offset) % 1000) / 1000.0;
                  for (const int index : { P::Phaser_Rate, P::Phaser_NrPoles, P::Wah_Freq, P::Chorus_Time,
                                           P::Trem_Rate, P::DryWet, P::InGain, P::Mod1Source, P::Mod1Dest })
                      changes.set (ids.at (index), offset, share);
              }
          } },
        { "notes and controllers", 8, [&] (int b)
          {
              events.noteOn (10, 60 + b, 0.8f);
              events.noteOff (200, 60 + b);
              changes.set (*modWheel, 0, 0.25 + 0.05 * b);
              changes.set (*modWheel, 128, 0.5);
              changes.set (*brightness, 30, b % 2 == 0 ? 0.0 : 1.0);
              changes.set (*phaserController, 64, b % 2 == 0 ? 1.0 : 0.0);
          } },
        { "true stereo off and on", 8, [&] (int b) { if (b % 4 == 0) set (P::TrueStereo, 0, b == 0 ? 0.0f : 1.0f); } },
        { "tempo changes and the transport starting and stopping", 8, [&] (int b)
          {
              context.tempo = b < 4 ? 90.0 : 140.0;
              context.state = Steinberg::Vst::ProcessContext::kTempoValid;
              if (b % 4 < 2)
                  context.state |= Steinberg::Vst::ProcessContext::kPlaying;
          } },
        { "host bypass on and off", 8, [&] (int b) { if (b % 4 == 0) changes.set (bypass, 0, b == 0 ? 1.0 : 0.0); } },
        { "one sample", 4, [] (int) {}, 1 },
        { "an odd length", 4, [&] (int b) { set (P::Phaser_Rate, 0, (float) b); }, 77 },
    };

    struct LayoutCase
    {
        const char* name;
        Layout layout;
        int maxBlockSize;
    };
    const LayoutCase layouts[] {
        { "stereo with a stereo sidechain", { { { SpeakerArr::kStereo, true, 2 }, { SpeakerArr::kStereo, true, 2 } },
                                              { { SpeakerArr::kStereo, true, 2 } } }, 512 },
        { "mono in, 7.1 out, as Ardour passes it", { { { SpeakerArr::kMono, true, 8 }, { SpeakerArr::kMono, false, 8 } },
                                                     { { surround, true, 8 } } }, 512 },
        { "7.1 with a 7.1 sidechain", { { { surround, true, 8 }, { surround, true, 8 } }, { { surround, true, 8 } } }, 1024 },
        { "stereo again, with longer blocks", { { { SpeakerArr::kStereo, true, 2 }, { SpeakerArr::kStereo, false, 2 } },
                                                { { SpeakerArr::kStereo, true, 2 } } }, 4096 },
    };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        ASSERT_EQ (plugin->prepare (layout.layout, sampleRate, layout.maxBlockSize), "");
        for (int bus = 0; bus < (int) layout.layout.inputs.size(); ++bus)
            for (int ch = 0; ch < layout.layout.inputs[(size_t) bus].hostChannels; ++ch)
                for (int i = 0; i < layout.maxBlockSize; ++i)
                    plugin->input (bus, ch)[i] = testSignal (bus, ch, i);

        // The first blocks after a prepare may allocate; they also let a fresh instance
        // rise to the dry input.
        for (int done = 0; done < settlingBlocks * blockSize; done += layout.maxBlockSize)
            ASSERT_EQ (plugin->process (layout.maxBlockSize, nullptr, nullptr, &context), Steinberg::kResultTrue);

        for (const auto& step : steps)
        {
            int allocations = 0;
            float peak = 0.0f, effect = 0.0f;
            for (int b = 0; b < step.blocks; ++b)
            {
                changes.clear();
                events.clear();
                step.fill (b);
                context.projectTimeSamples += step.blockLength;

                tresult result;
                {
                    ScopedHeapCounter heap;
                    result = plugin->process (step.blockLength, &changes, &events, &context);
                    allocations += heap.getCount();
                }
                ASSERT_EQ (result, Steinberg::kResultTrue) << step.name;

                for (int ch = 0; ch < layout.layout.outputs[0].hostChannels; ++ch)
                    for (int i = 0; i < step.blockLength; ++i)
                        peak = std::isfinite (plugin->output (0, ch)[i]) ? std::max (peak, std::abs (plugin->output (0, ch)[i]))
                                                                         : INFINITY;
                if (b == step.blocks - 1)
                    for (int i = 0; i < step.blockLength; ++i)
                        effect = std::max (effect, std::abs (plugin->output (0, 0)[i] - plugin->input (0, 0)[i]));
            }
            EXPECT_EQ (allocations, 0) << step.name;
            EXPECT_LE (peak, 1.0f) << step.name;
            if (step.audible)
                EXPECT_GT (effect, 0.01f) << step.name << ": the output is still the dry input";
        }
        changes.clear();
        set (P::TrueStereo, 0, sParameterDefs.at (P::TrueStereo).defaultValue);
        plugin->process (blockSize, &changes, nullptr, &context);
    }
}

//==============================================================================
namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadWithTheFrameworksHost()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::File (QUILLFEN_VST3_PATH).getFullPathName());
    if (types.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// Replaces keys of the plug-in's state record through the host's state calls.
void setRecordKeys (juce::AudioPluginInstance& plugin, const std::map<juce::String, juce::var>& keys)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    ASSERT_NE (component, nullptr) << "the host's state has no component part";

    juce::MemoryBlock state;
    state.fromBase64Encoding (component->getAllSubText());
    const auto edited = withRecordKeys ({ (const char*) state.getData(), state.getSize() }, keys);
    component->deleteAllTextElements();
    component->addTextElement (juce::MemoryBlock (edited.data(), edited.size()).toBase64Encoding());

    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    plugin.setStateInformation (changed.getData(), (int) changed.getSize());
}
} // namespace

// Controller 108 switches the phaser: through the framework's VST3 host, which maps the
// host's MIDI controllers to parameters through the plug-in's controller mapping, and
// the plug-in's wrapper, which turns them back into controller messages. The switch
// happens on the plug-in's message thread.
TEST (HostedVst3Midi, Controller108SwitchesThePhaser)
{
    auto plugin = loadWithTheFrameworksHost();
    ASSERT_NE (plugin, nullptr) << "no VST3 plug-in in " << QUILLFEN_VST3_PATH;

    setRecordKeys (*plugin, { { "midi_receive_from_DAW", 1 }, { "midi_CC_receive_mode", 1 } });

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() };
    stereo.outputBuses = { juce::AudioChannelSet::stereo() };
    ASSERT_TRUE (plugin->setBusesLayout (stereo));
    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioProcessorParameter* phaser = nullptr;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) == "Phaser_On")
            phaser = parameter;
    ASSERT_NE (phaser, nullptr);
    ASSERT_LT (phaser->getValue(), 0.5f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    // Sends the controller in one block, then processes and lets messages run until the
    // switch shows the expected state or the time is up; returns the switch.
    const auto sendAndWait = [&] (int value, bool expectOn, int blocks = 200)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 108, value), 10);
        for (int block = 0; block < blocks; ++block)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
            midi.clear();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            if ((phaser->getValue() > 0.5f) == expectOn)
                break;
        }
        return phaser->getValue() > 0.5f;
    };

    EXPECT_TRUE (sendAndWait (127, true)) << "controller 108 at 127 does not switch the phaser on";
    EXPECT_FALSE (sendAndWait (0, false)) << "controller 108 at 0 does not switch the phaser off";

    // Without controller mode the same message changes nothing.
    setRecordKeys (*plugin, { { "midi_receive_from_DAW", 1 }, { "midi_CC_receive_mode", 0 } });
    EXPECT_FALSE (sendAndWait (127, true, 30));
    plugin->releaseResources();
}
