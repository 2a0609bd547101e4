#pragma once

#include "engine/LfoHandover.h"
#include "engine/SignalChain.h"
#include "midi/MidiControl.h"
#include "params/ParameterSnapshot.h"
#include "params/PluginParams.h"
#include "presets/PresetHandler.h"
#include "support/Diagnostics.h"
#include "support/PluginControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <map>
#include <vector>

// The plug-in as the host sees it, and the hub that owns and wires its parts: the
// parameters, the signal chain with its per-channel state, the preset library and
// the MIDI input. Presets and MIDI reach it only through PluginControl.
class QuillfenAudioProcessor : public juce::AudioProcessor,
                               public PluginParams,
                               public juce::VSTCallbackHandler,
                               private juce::AudioProcessorValueTreeState::Listener,
                               private PluginControl
{
public:
    QuillfenAudioProcessor();
    ~QuillfenAudioProcessor() override;

    // Framework queries
    const juce::String getName() const override { return "Quillfen"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void numChannelsChanged() override;

    // Host programs: the preset list
    int getNumPrograms() override { return presetLibrary.getNumPrograms(); }
    int getCurrentProgram() override { return presetLibrary.getCurrentProgram(); }
    void setCurrentProgram (int index) override { presetLibrary.setCurrentProgram (index); }
    const juce::String getProgramName (int index) override { return presetLibrary.getProgramName (index); }
    void changeProgramName (int, const juce::String&) override {}

    // State record
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Host vendor extension
    juce::pointer_sized_int handleVstPluginCanDo (juce::int32 index, juce::pointer_sized_int value, void* ptr, float opt) override;
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr, float opt) override;
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback) override;
    void sendPresetMetadata();

    // Parameter access by index, on plain values
    void setParameterValue (int index, float value, int source = 0) override;
    float getParameterValue (int index) const override;

    // Tempo sync of the LFO rates
    void calc_and_set_lfo_freq_from_frac (int fracIndex, int freqIndex);
    void setLFOBeatFracNr (int fracIndex, int n, int freqIndex);
    void setLFOFreq (int fracIndex, float hz, int freqIndex);

    // Restarts every LFO of every channel at phase 0 (at the next audio block) and counts it.
    void ResyncPhases();

    // Serial: wah -> chorus -> phaser -> tremolo -> output. Parallel: every effect to the output.
    void setRoutingSerial();
    void setRoutingParallel();

    // Asks an open editor to re-read everything, from any thread.
    void refreshEditor() override;

    // The owners of the preset and MIDI state.
    PresetLibrary& getPresetLibrary() noexcept { return presetLibrary; }
    MidiControl& getMidiControl() noexcept { return midiControl; }

    // Preset and MIDI operations under the names the rest of the plug-in knows.
    int loadUserPreset (const juce::String& name, int fromHost) { return presetLibrary.loadUserPreset (name, fromHost); }
    bool writeUserPreset (const juce::String& name, const juce::String* madeBy, const juce::String* comment) { return presetLibrary.writeUserPreset (name, madeBy, comment); }
    void loadNextUserPreset() { presetLibrary.loadNextUserPreset(); }
    void loadPrevUserPreset() { presetLibrary.loadPrevUserPreset(); }
    int getUserPresetIndx (const juce::String& name) const { return presetLibrary.getUserPresetIndx (name); }
    juce::File getPresetDir (int localOnly) { return presetLibrary.getPresetDir (localOnly); }
    juce::String getFullPathOfPreset (const juce::String& name) { return presetLibrary.getFullPathOfPreset (name); }
    void loadDefault() { presetLibrary.loadDefault(); }
    bool saveCurrentPreset() { return presetLibrary.saveCurrentPreset(); }
    bool saveAsDefault() { return presetLibrary.saveAsDefault(); }
    void resetToDefault() { presetLibrary.resetToDefault(); }
    bool removeCurrentPreset() { return presetLibrary.removeCurrentPreset(); }
    void copyFactoryPresets() { presetLibrary.copyFactoryPresets(); }
    void midiReceiveCallback (int status, int channel, int data1, int data2) noexcept { midiControl.midiReceiveCallback (status, channel, data1, data2); }
    void enableMidiReceive() { midiControl.enableMidiReceive(); }

    bool isStandaloneApplication() const noexcept { return wrapperType == wrapperType_Standalone; }
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return *valueTreeState; }

    static std::atomic<int> sNewInstancesCnt;

    // Engine settings and bookkeeping
    static constexpr double minSampleRate = 8000.0, maxSampleRate = 384000.0;
    float sampleRate = 48000.0f;
    int blockSize = 1024;
    int numInChannels = 0;
    int totalInChannels = 0;
    int wasPlaying = 0;
    std::atomic<float> hostBpm { 120.0f };
    std::atomic<int> BPM_From_DAW_Control { 1 };

    std::array<std::atomic<float>, kNumParameterIndices> fallbackValues {};
    std::array<float, MAX_CHANNELS> channelWeights;
    ParameterSnapshot parameters;

    std::atomic<int> mod1Source { 0 }, mod1Dest { 0 }, mod2Source { 0 }, mod2Dest { 0 };

    // The editor's last page size; hosts may save the state on another thread.
    std::atomic<int> pluginResizedW { 0 }, pluginResizedH { 0 };

    // Host vendor extension
    std::function<VstHostCallbackType> hostCallback;
    int nksViewMode = 0;

    std::map<int, int> nextLfoType, prevLfoType;

    // Signal chain: the per-channel DSP state and the sidechain detector it runs.
    ChannelStates channelStates;
    SidechainDetector sidechainDetector;
    // Waveform changes of the modulation LFOs and resyncs, on their way to the audio thread.
    LfoHandover lfoHandover;

    // Counters that only grow, which the editor's pages poll, each keeping what it saw last:
    // transport starts and phase resyncs, and samples clipped at the phaser feedback, the
    // chorus output and the final output.
    std::atomic<int> resyncCount { 0 };
    std::atomic<int> phaserClipCount { 0 }, chorusClipCount { 0 }, outputClipCount { 0 };

    // Counts editor refresh requests; the editor-facing side of refreshEditor().
    std::atomic<int> editorRefreshRequests { 0 };

private:
    // PluginControl
    juce::MemoryBlock saveState (const PresetTexts& texts) override;
    void restoreState (const juce::MemoryBlock& record) override;
    void restorePreset (const juce::MemoryBlock& record) override;
    bool isEditorOpen() const override { return getActiveEditor() != nullptr; }
    void programListChanged() override { updateHostDisplay(); }

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void announceValuesToLv2Host();
    static BusesProperties busesFor (WrapperType wrapper);

    Diagnostics::LaterLinesWriter laterLinesWriter; // writes the audio thread's log lines

    // Refresh requests may come from the audio thread, where waking the message thread
    // would take a lock inside the framework; the message thread looks for them instead.
    struct EditorRefresher : juce::Timer
    {
        explicit EditorRefresher (QuillfenAudioProcessor& p) : processor (p) { startTimer (20); }
        ~EditorRefresher() override { stopTimer(); }
        void timerCallback() override;
        QuillfenAudioProcessor& processor;
        std::atomic<bool> requested { false };
    };

    // Tells the host every parameter's value, from the message thread.
    struct HostValueAnnouncer : juce::AsyncUpdater
    {
        explicit HostValueAnnouncer (juce::AudioProcessor& p) : processor (p) {}
        ~HostValueAnnouncer() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
        }
        juce::AudioProcessor& processor;
    };

    void changeModSource (int slot, float value);
    void refreshParameterSnapshot() noexcept;
    // Returns true at a transport start, after putting the channel states back to their start.
    bool followTransport (bool isPlaying);

    // The diagnostic lines of a callback's channel-count and block-length bookkeeping.
    struct BookkeepingLines
    {
        const char* blockLength;
        const char* overLimit;
        const char* countsChanged;
        const char* countsPrinted;
    };
    static const BookkeepingLines bypassedLines, processLines;

    void updateChannelCounts (const BookkeepingLines& lines);
    void noteBlockLength (int numSamples, const BookkeepingLines& lines);

    struct HostPosition
    {
        bool hasPlayHead = false;
        bool playing = false;
        double bpm = 120.0;
    };
    HostPosition readHostPosition();
    void followHostTempo (const HostPosition& host);

    std::array<std::vector<float>, MAX_CHANNELS + 1> workBuffers;
    SignalChain signalChain { channelStates, workBuffers, sidechainDetector, nextLfoType, prevLfoType };
    EditorRefresher editorRefresher { *this };
    HostValueAnnouncer valuesToHost { *this };

    PresetLibrary presetLibrary { *this, wrapperType };
    // Declared last so that the system MIDI input closes first and no MIDI arrives
    // while the rest is destroyed.
    MidiControl midiControl { *this, presetLibrary, sNewInstancesCnt };

    JUCE_DECLARE_WEAK_REFERENCEABLE (QuillfenAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillfenAudioProcessor)
};
