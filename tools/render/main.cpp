// quillfen-render: runs the plug-in offline over an audio file or a built-in demo.

#include "RenderOptions.h"
#include "core/PluginProcessor.h"
#include "demo/DemoState.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <cstdio>

namespace
{
constexpr double kDemoRate = 48000.0;
constexpr double kDemoSeconds = 8.0;

struct RenderError
{
    juce::String message;
};

// A host transport that is playing from sample 0 at a fixed tempo.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm;
    juce::int64 position = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (position);
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};

juce::AudioBuffer<float> readAudio (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (file.existsAsFile() ? formats.createReaderFor (file) : nullptr);
    if (reader == nullptr)
        throw RenderError { "cannot read audio file '" + file.getFullPathName() + "' (WAV or AIFF expected)" };
    if (reader->numChannels < 1 || reader->numChannels > (unsigned) MAX_CHANNELS || reader->lengthInSamples > (1 << 30))
        throw RenderError { "'" + file.getFullPathName() + "' has an unsupported channel count or length" };

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return audio;
}

// Eight bars of plucked, slightly detuned chords over a bass line at 120 BPM.
juce::AudioBuffer<float> makeDemo (double seconds)
{
    const int length = (int) (seconds * kDemoRate);
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();

    const double beat = 0.5; // seconds
    const int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } };
    const auto hz = [] (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); };

    for (int i = 0; i < length; ++i)
    {
        const double t = i / kDemoRate;
        const int bar = (int) (t / (4 * beat)) % 4;
        const double sinceBeat = std::fmod (t, beat);
        const double pluck = std::exp (-sinceBeat * 5.0);
        float left = 0, right = 0;

        for (int v = 0; v < 3; ++v)
            for (int h = 1; h <= 10; ++h)
            {
                const double f = hz (chords[bar][v]) * h;
                if (f > 16000.0) break;
                const double amp = 0.05 * pluck / h;
                left += (float) (amp * std::sin (juce::MathConstants<double>::twoPi * f * 0.999 * t));
                right += (float) (amp * std::sin (juce::MathConstants<double>::twoPi * f * 1.001 * t));
            }

        const double bass = 0.25 * std::exp (-sinceBeat * 3.0) * std::sin (juce::MathConstants<double>::twoPi * hz (chords[bar][0] - 24) * t);
        audio.setSample (0, i, left + (float) bass);
        audio.setSample (1, i, right + (float) bass);
    }
    return audio;
}

void applyPreset (QuillfenAudioProcessor& processor, const juce::File& file)
{
    if (! file.existsAsFile())
        throw RenderError { "cannot read preset file '" + file.getFullPathName() + "'" };
    const auto text = file.loadFileAsString();
    if (juce::JSON::parse (text).getDynamicObject() == nullptr)
        throw RenderError { "'" + file.getFullPathName() + "' is not a state record (a JSON object was expected)" };
    processor.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
}

juce::AudioChannelSet channelSet (int channels)
{
    return channels == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (channels);
}

void showProgress (juce::int64 done, juce::int64 total)
{
    const int width = 40, filled = (int) (width * done / juce::jmax<juce::int64> (1, total));
    std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (width - filled), '.').c_str(), (int) (100 * done / juce::jmax<juce::int64> (1, total)));
    if (done == total)
        std::fputc ('\n', stderr);
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    return a != juce::File() && b != juce::File() && a.getLinkedTarget() == b.getLinkedTarget();
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Written beside the target and moved into place, so a failed render leaves no half file.
    juce::TemporaryFile temp (file);
    {
        std::unique_ptr<juce::FileOutputStream> stream (temp.getFile().createOutputStream());
        if (stream == nullptr)
            throw RenderError { "cannot write '" + file.getFullPathName() + "'" };
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned) audio.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            throw RenderError { "cannot write a WAV file with " + juce::String (audio.getNumChannels()) + " channels" };
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    if (! temp.overwriteTargetFileWithTemporary())
        throw RenderError { "cannot write '" + file.getFullPathName() + "'" };
}

// The plug-in's own counts of samples it limited to ±1.
struct ClipCounters
{
    int output = 0, phaser = 0, chorus = 0;
};

void printSummary (const juce::AudioBuffer<float>& audio, double sampleRate, const ClipCounters& clips)
{
    float peak = 0;
    double sumSquares = 0;
    juce::int64 atFullScale = 0, notFinite = 0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float s = std::abs (audio.getSample (c, i));
            if (! std::isfinite (s))
            {
                ++notFinite;
                continue;
            }
            peak = juce::jmax (peak, s);
            sumSquares += (double) s * s;
            atFullScale += s >= 1.0f ? 1 : 0;
        }
    const double count = juce::jmax (1.0, (double) audio.getNumChannels() * audio.getNumSamples());
    const auto dB = [] (double v) { return v > 0 ? 20.0 * std::log10 (v) : -144.0; };
    std::printf ("rendered %.2f s, %d channels at %.0f Hz: peak %.1f dBFS, RMS %.1f dBFS, %lld samples at full scale\n"
                 "clipped by the plug-in: %d at the output, %d at the phaser feedback, %d at the chorus%s\n",
                 audio.getNumSamples() / sampleRate, audio.getNumChannels(), sampleRate, dB (peak),
                 dB (std::sqrt (sumSquares / count)), (long long) atFullScale, clips.output, clips.phaser, clips.chorus,
                 notFinite > 0 ? (", " + juce::String (notFinite) + " samples NOT FINITE").toRawUTF8() : "");
}

int render (const RenderOptions& options)
{
    for (const auto& source : { options.input, options.sidechain, options.preset })
        if (sameFile (source, options.output))
            throw RenderError { "--out '" + options.output.getFullPathName() + "' would overwrite its input" };

    double sampleRate = kDemoRate;
    auto input = options.input != juce::File() ? readAudio (options.input, sampleRate)
                                               : makeDemo (options.seconds.value_or (kDemoSeconds));
    if (options.input != juce::File() && options.seconds)
        input.setSize (input.getNumChannels(), (int) (*options.seconds * sampleRate), true, true);
    // The tail is silence going in, so that delays, releases and glides can finish.
    input.setSize (input.getNumChannels(), input.getNumSamples() + (int) (options.tailSeconds * sampleRate), true, true);

    juce::AudioBuffer<float> sidechain;
    if (options.sidechain != juce::File())
    {
        double sidechainRate = 0;
        sidechain = readAudio (options.sidechain, sidechainRate);
        if (sidechainRate != sampleRate)
            throw RenderError { "the sidechain runs at " + juce::String (sidechainRate) + " Hz, the input at "
                                + juce::String (sampleRate) + " Hz" };
    }

    auto processor = std::make_unique<QuillfenAudioProcessor>();
    const int channels = input.getNumChannels();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet (channels));
    layout.inputBuses.add (channelSet (sidechain.getNumChannels()));
    layout.outputBuses.add (channelSet (channels));
    if (! processor->setBusesLayout (layout))
        throw RenderError { "the plug-in does not accept " + juce::String (channels) + " input channels" };

    if (options.preset != juce::File())
        applyPreset (*processor, options.preset);
    else if (options.input == juce::File())
        setUpDemo (*processor);

    for (const auto& [index, value] : options.overrides)
        processor->setParameterValue (index, value);

    RenderPlayHead playHead;
    playHead.bpm = options.input == juce::File() ? options.bpm.value_or (120.0) : options.bpm;
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor->prepareToPlay (sampleRate, options.blockSize);

    const int length = input.getNumSamples();
    const int sidechainChannels = sidechain.getNumChannels();
    juce::AudioBuffer<float> block (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), options.blockSize);
    juce::AudioBuffer<float> output (channels, length);
    juce::MidiBuffer midi;
    const bool showBar = length > 20 * sampleRate;

    for (int start = 0; start < length; start += options.blockSize)
    {
        const int n = juce::jmin (options.blockSize, length - start);
        block.setSize (block.getNumChannels(), n, false, false, true);
        block.clear();
        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, input, c, start, n);
        for (int c = 0; c < sidechainChannels; ++c)
            if (start < sidechain.getNumSamples())
                block.copyFrom (channels + c, 0, sidechain, c, start, juce::jmin (n, sidechain.getNumSamples() - start));

        playHead.position = start;
        processor->processBlock (block, midi);
        midi.clear();

        for (int c = 0; c < channels; ++c)
            output.copyFrom (c, start, block, c, 0, n);
        if (showBar)
            showProgress (start + n, length);
    }

    processor->releaseResources();
    writeWav (options.output, output, sampleRate);
    printSummary (output, sampleRate, { processor->outputClipCount, processor->phaserClipCount, processor->chorusClipCount });
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = parseRenderOptions (args, error);
    if (! options)
    {
        std::fprintf (stderr, "quillfen-render: %s\n\n%s", error.toRawUTF8(), kRenderUsage);
        return 2;
    }
    if (options->showHelp)
    {
        std::fputs (kRenderUsage, stdout);
        return 0;
    }
    if (options->listParams)
    {
        std::fputs (describeParameters().toRawUTF8(), stdout);
        return 0;
    }

    try
    {
        return render (*options);
    }
    catch (const RenderError& e)
    {
        std::fprintf (stderr, "quillfen-render: %s\n", e.message.toRawUTF8());
        return 1;
    }
}
