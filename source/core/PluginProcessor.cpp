#include "core/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "params/MusicalTables.h"
#include "support/Diagnostics.h"

std::atomic<int> QuillfenAudioProcessor::sNewInstancesCnt { 0 };

// An LV2 publishes one fixed set of ports, taken from these defaults; a VST3 host may
// run the defaults without negotiating (Ardour does on tracks without strict I/O, with
// every channel of every bus). Both start as stereo, what most tracks are; a VST3 host
// may still negotiate up to 16 channels. Other formats' hosts negotiate down from 7.1.
juce::AudioProcessor::BusesProperties QuillfenAudioProcessor::busesFor (WrapperType wrapper)
{
    const bool stereo = wrapper == wrapperType_LV2 || wrapper == wrapperType_VST3;
    const auto channels = stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::create7point1();
    return BusesProperties()
        .withInput ("Input", channels, true)
        .withOutput ("Output", channels, true)
        .withInput ("Sidechain", channels, true);
}

QuillfenAudioProcessor::QuillfenAudioProcessor()
    : juce::AudioProcessor (busesFor (juce::PluginHostType::getPluginLoadedAs()))
{
    channelWeights.fill (1.0f);

    createParameters (*this);
    for (const auto& [index, def] : sParameterDefs)
        valueTreeState->addParameterListener (def.name, this);

    if (isStandaloneApplication())
        midiControl.readStandalonePreferences();

    presetLibrary.scanPresetFolders();
    if (presetLibrary.isCloudEnabled())
        presetLibrary.startCloudLookup();

    presetLibrary.loadDefault();
    presetLibrary.clearModified();
    ++sNewInstancesCnt;

    // The default preset's weights do not survive construction.
    channelWeights.fill (1.0f);

    for (int k = 0; k < MAX_CHANNELS; ++k)
        channelStates[(size_t) k].startFixedFilterGlides();

    const auto neighbours = buildLfoNeighbours (sLFO_UI_TYPES);
    nextLfoType = neighbours.next;
    prevLfoType = neighbours.prev;
}

QuillfenAudioProcessor::~QuillfenAudioProcessor()
{
    editorRefresher.stopTimer();
    for (const auto& [index, def] : sParameterDefs)
        valueTreeState->removeParameterListener (def.name, this);
}

juce::AudioProcessorEditor* QuillfenAudioProcessor::createEditor()
{
    return new QuillfenAudioProcessorEditor (*this);
}

//==============================================================================
void QuillfenAudioProcessor::prepareToPlay (double rate, int samples)
{
    if (rate > 0)
    {
        // The engine's filters, delay lines and level windows are made for this range;
        // a rate outside it runs as the nearest end.
        sampleRate = (float) juce::jlimit (minSampleRate, maxSampleRate, rate);
        if ((double) sampleRate != rate)
            Diagnostics::notice ("Quillfen prepareToPlay  sample rate %.0f Hz is outside %.0f to %.0f Hz: running at %.0f Hz",
                                 rate, minSampleRate, maxSampleRate, (double) sampleRate);
    }
    if (samples > 0)
        blockSize = samples;

    numInChannels = getChannelCountOfBus (true, 0);
    const int numOutChannels = getChannelCountOfBus (false, 0);
    totalInChannels = getTotalNumInputChannels();

    numInChannels = juce::jmin (numInChannels, MAX_CHANNELS);
    if (totalInChannels > MAX_CHANNELS)
    {
        totalInChannels = MAX_CHANNELS;
        Diagnostics::notice ("Quillfen prepareToPlay  In chan %d  total In %d  >  MAX_CHANNELS !!!!!!   ",
                             numInChannels, totalInChannels);
    }

    for (int k = 0; k < numInChannels; ++k)
        workBuffers[(size_t) k].resize ((size_t) blockSize, 0.0f);
    // Every processed channel has an output of its own.
    signalChain.prepare (sampleRate, blockSize, numOutChannels);

    Diagnostics::printAndNotice ("\nQuillfen prepareToPlay  In chan %d  Out chan %d  total In %d\n",
                                 numInChannels, numOutChannels, totalInChannels);

    // The LV2 wrapper prepares once, when the host instantiates the plug-in.
    announceValuesToLv2Host();
}

void QuillfenAudioProcessor::announceValuesToLv2Host()
{
    // An LV2 host knows parameter values only from the plug-in's notifications, which
    // the wrapper sends for changed values; values that never changed would read 0.
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

//==============================================================================
bool QuillfenAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainOutputChannels() >= layout.getMainInputChannels();
}

void QuillfenAudioProcessor::numChannelsChanged()
{
    numInChannels = juce::jmin (getChannelCountOfBus (true, 0), MAX_CHANNELS);
    totalInChannels = juce::jmin (getTotalNumInputChannels(), MAX_CHANNELS);
    Diagnostics::notice ("\nQuillfen numChannelsChanged  In chan %d  Out chan %d  total In %d\n",
                         numInChannels, getChannelCountOfBus (false, 0), totalInChannels);
}

const QuillfenAudioProcessor::BookkeepingLines QuillfenAudioProcessor::bypassedLines {
    "Quillfen processBlock blocksize changed to %d  (was %d)  !!!!!!!!!!!  (src %d)",
    "processBlock  In chan %d  total In %d  >  MAX_C~HANNELS !!!!!!   ",
    "processBlock  In chan %d  total In %d ",
    "\nprocessBlock  channels  In %d  total_In %d    Out %d",
};

const QuillfenAudioProcessor::BookkeepingLines QuillfenAudioProcessor::processLines {
    "Quillfen processBlock blocksize changed to %d  (was %d)  !!!!!!!!!!!  (mode %d)",
    "Quillfen processBlock  In chan %d  total In %d  >  MAX_C~HANNELS !!!!!!   ",
    "Quillfen processBlock  In chan %d  total In %d ",
    "\nQuillfen processBlock  channels  In %d  total_In %d    Out %d",
};

QuillfenAudioProcessor::HostPosition QuillfenAudioProcessor::readHostPosition()
{
    HostPosition host;
    if (auto* hostPlayHead = getPlayHead())
    {
        host.hasPlayHead = true;
        if (auto position = hostPlayHead->getPosition())
        {
            host.playing = position->getIsPlaying();
            host.bpm = position->getBpm().orFallback (host.bpm);
        }
    }
    return host;
}

// Writes "BPM" on the audio thread only when the host's tempo changes.
void QuillfenAudioProcessor::followHostTempo (const HostPosition& host)
{
    if (! host.hasPlayHead || (float) host.bpm == hostBpm.load())
        return;

    hostBpm = (float) host.bpm;
    if (BPM_From_DAW_Control != 0)
        setParameterValue (ParamIndex::BPM, (float) host.bpm);
}

// The log lines here and in updateChannelCounts come from the audio thread, so they
// are handed to the diagnostics writer thread; they appear only when a length or
// count changes (a line per block would flood the system log).
void QuillfenAudioProcessor::noteBlockLength (int numSamples, const BookkeepingLines& lines)
{
    if (numSamples > 0 && numSamples != blockSize)
    {
        Diagnostics::noticeLater (lines.blockLength, numSamples, blockSize, mod1Source.load());
        blockSize = numSamples;
    }
}

void QuillfenAudioProcessor::refreshParameterSnapshot() noexcept
{
    for (int i = 0; i < kNumParameterIndices; ++i)
    {
        auto* parameter = floatParameter (i);
        parameters.current[(size_t) i] = parameter != nullptr ? parameter->get() : fallbackValues[(size_t) i].load();
    }
}

bool QuillfenAudioProcessor::followTransport (bool isPlaying)
{
    const bool started = wasPlaying == 0 && isPlaying;
    if (started)
        for (int k = 0; k < MAX_CHANNELS; ++k)
            channelStates[(size_t) k].reset();

    wasPlaying = isPlaying ? 1 : 0;
    return started;
}

void QuillfenAudioProcessor::updateChannelCounts (const BookkeepingLines& lines)
{
    const int mainIn = juce::jmin (getChannelCountOfBus (true, 0), MAX_CHANNELS);
    const int total = juce::jmin (getTotalNumInputChannels(), MAX_CHANNELS);
    if (mainIn == numInChannels && total == totalInChannels)
        return;

    if (getTotalNumInputChannels() > MAX_CHANNELS)
        Diagnostics::noticeLater (lines.overLimit, numInChannels, totalInChannels);

    numInChannels = mainIn;
    totalInChannels = total;
    Diagnostics::noticeLater (lines.countsChanged, numInChannels, totalInChannels);
    Diagnostics::printLater (lines.countsPrinted, numInChannels, totalInChannels, getTotalNumOutputChannels());
}

void QuillfenAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const bool isPlaying = readHostPosition().playing;
    noteBlockLength (buffer.getNumSamples(), bypassedLines);
    refreshParameterSnapshot();
    followTransport (isPlaying);
    updateChannelCounts (bypassedLines);

    // Only the main input passes; sidechain channels that share buffer slots with
    // outputs must not reach them.
    for (int c = numInChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
}

void QuillfenAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto host = readHostPosition();
    followHostTempo (host);

    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0)
        return;

    noteBlockLength (numSamples, processLines);

    parameters.previous = parameters.current;
    refreshParameterSnapshot();

    midiControl.handleHostMidi (midi);

    if (followTransport (host.playing))
        ++resyncCount;

    updateChannelCounts (processLines);
    lfoHandover.apply (channelStates.data(), MAX_CHANNELS, numInChannels);

    const WahMidiValues wahMidi { midiControl.noteVelocity, midiControl.wahControllerValue };
    const auto clips = signalChain.process (parameters, { buffer, numSamples, numInChannels, totalInChannels,
                                                          getChannelCountOfBus (false, 0), sampleRate, wahMidi });
    phaserClipCount += clips.phaser;
    chorusClipCount += clips.chorus;
    outputClipCount += clips.output;
}

void QuillfenAudioProcessor::setRoutingSerial()
{
    setParameterValue (ParamIndex::Wah_OutDest, (float) OutDest::intoChorus);
    setParameterValue (ParamIndex::Chorus_OutDest, (float) OutDest::intoPhaser);
    setParameterValue (ParamIndex::Phaser_OutDest, (float) OutDest::intoTremolo);
}

void QuillfenAudioProcessor::setRoutingParallel()
{
    for (int index : { ParamIndex::Wah_OutDest, ParamIndex::Chorus_OutDest, ParamIndex::Phaser_OutDest })
        setParameterValue (index, (float) OutDest::mainOutput);
}

//==============================================================================
void QuillfenAudioProcessor::setParameterValue (int index, float value, int source)
{
    if (std::isnan (value))
        return; // a NaN would become the parameter's value: keep the old one

    if (auto* parameter = floatParameter (index))
    {
        if (parameter->get() != value)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    else if (index >= 0 && index < kNumParameterIndices)
    {
        fallbackValues[(size_t) index] = value;
    }

    switch (index)
    {
        case ParamIndex::Mod1Source:
            mod1Source = (int) value;
            changeModSource (0, value);
            break;
        case ParamIndex::Mod2Source:
            mod2Source = (int) value;
            changeModSource (1, value);
            break;
        case ParamIndex::Mod1Dest: mod1Dest = (int) (value + 0.5f); break;
        case ParamIndex::Mod2Dest: mod2Dest = (int) (value + 0.5f); break;
        default: break;
    }

    if (source == -1)
        return;

    // With the ordinary source the editor hears only of the first change after a
    // preset load or save, so that it can mark the preset as modified.
    const bool firstChange = presetLibrary.markModified();
    if (firstChange || source != 0)
        refreshEditor();
}

// Code 9 listens to MIDI; a waveform code reaches the slot's running LFOs at the next block.
void QuillfenAudioProcessor::changeModSource (int slot, float value)
{
    if ((int) value == 9)
    {
        midiControl.enableMidiReceive();
        return;
    }

    WaveMorph morph;
    if (split_modsrc_2_lfotype_and_fraction (value, morph.waveType, morph.blendType, morph.fraction))
        lfoHandover.requestModWave (slot, morph);
}

float QuillfenAudioProcessor::getParameterValue (int index) const
{
    if (auto* parameter = floatParameter (index))
        return parameter->get();
    if (index >= 0 && index < kNumParameterIndices)
        return fallbackValues[(size_t) index];
    return 0.0f;
}

void QuillfenAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    switch (findParameterIndex (parameterID))
    {
        case ParamIndex::BPM:
            if (getParameterValue (ParamIndex::BPM) > 0.0f)
                for (const auto& [frac, rate] : sTempoSyncedRates)
                    calc_and_set_lfo_freq_from_frac (frac, rate);
            break;
        case ParamIndex::Wah_Src:
            if ((int) (getParameterValue (ParamIndex::Wah_Src) + 0.5f) >= 6)
                midiControl.enableMidiReceive();
            break;
        default:
            break;
    }
    refreshEditor();
}

void QuillfenAudioProcessor::calc_and_set_lfo_freq_from_frac (int fracIndex, int freqIndex)
{
    const int n = (int) (getParameterValue (fracIndex) + 0.5f);
    if (n == 0)
        return;

    const auto entry = sBeatFractions.find (n);
    const float beats = entry != sBeatFractions.end() ? entry->second : 0.0f;
    if (beats <= 0.0f)
        return;

    setParameterValue (freqIndex, getParameterValue (ParamIndex::BPM) / 60.0f / beats, 0);
}

void QuillfenAudioProcessor::setLFOBeatFracNr (int fracIndex, int n, int freqIndex)
{
    setParameterValue (fracIndex, (float) n, 0);
    calc_and_set_lfo_freq_from_frac (fracIndex, freqIndex);
}

void QuillfenAudioProcessor::setLFOFreq (int fracIndex, float hz, int freqIndex)
{
    setParameterValue (fracIndex, 0.0f, 0);
    setParameterValue (freqIndex, hz, 0);
}

void QuillfenAudioProcessor::ResyncPhases()
{
    lfoHandover.requestResync();
    ++resyncCount;
}

//==============================================================================
void QuillfenAudioProcessor::refreshEditor()
{
    // Setting the flag is safe from any thread; the editor is looked up on the message
    // thread, where it cannot be deleted under our feet.
    ++editorRefreshRequests;
    editorRefresher.requested = true;
}

void QuillfenAudioProcessor::EditorRefresher::timerCallback()
{
    if (! requested.exchange (false))
        return;
    if (auto* editor = dynamic_cast<QuillfenAudioProcessorEditor*> (processor.getActiveEditor()))
        editor->triggerAsyncUpdate();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillfenAudioProcessor();
}
