// quillfen-render: runs the plug-in offline over an audio file or a built-in demo.

#include "AudioFiles.h"
#include "Levels.h"
#include "PresetCheck.h"
#include "RenderOptions.h"
#include "core/PluginProcessor.h"
#include "demo/DemoAudio.h"
#include "demo/DemoState.h"
#include "support/UserPreferences.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The render keeps its input and its output in memory, each at most this many samples
// over all its channels (2 GiB of floats).
constexpr juce::int64 kMaxSamplesInMemory = juce::int64 (1) << 29;

// Carries a message for the user from any step of the render up to main, which prints it and exits
// with 1. Unwinding destroys the processor and the buffers on the way.
struct RenderError
{
    juce::String message;
};

// A host transport that is playing from sample 0 at a fixed tempo.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    // Without a value the position carries no tempo at all, rather than a made-up one.
    std::optional<double> bpm;
    // render moves this to the first sample of a block before that block is processed.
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

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

// Warnings go to standard error, which keeps them out of the report and visible when standard
// output is redirected.
void warn (const juce::String& text)
{
    std::fprintf (stderr, "quillfen-render: warning: %s\n", text.toRawUTF8());
}

// Checks an audio file that the render reads, before anything is read or allocated.
AudioFiles::Info inspectAudio (const juce::File& file)
{
    if (! file.existsAsFile())
        throw RenderError { "cannot read " + quoted (file) + ": no such file" };
    juce::String problem;
    const auto info = AudioFiles::inspect (file, problem);
    if (! info)
        throw RenderError { quoted (file) + " " + problem };
    if (info->channels > MAX_CHANNELS)
        throw RenderError { quoted (file) + " has an unsupported channel count, " + juce::String (info->channels)
                            + " (the plug-in takes 1 to " + juce::String (MAX_CHANNELS) + ")" };
    if (info->readsToEndOfFile)
        warn (quoted (file) + " declares more audio data than the file holds, as a recording in progress does; "
              + juce::String (info->frames) + " frames, up to the end of the file, are read");
    return *info;
}

juce::AudioBuffer<float> readAudio (const juce::File& file, const AudioFiles::Info& info, juce::int64 frames)
{
    // The narrowing to int relies on the caller: render passes frame counts no larger than one
    // that checkFitsInMemory has accepted. A buffer without channels is how a failed read shows.
    auto audio = AudioFiles::read (file, info, (int) frames);
    if (audio.getNumChannels() == 0)
        throw RenderError { "cannot read " + quoted (file) + ": the audio reader understands its header differently" };
    return audio;
}

// Sample counts are 64-bit: a long --seconds or --tail at a high rate exceeds an int.
juce::int64 samplesIn (double seconds, double sampleRate)
{
    // Rounds to the nearest sample, so a very short time can become none: 0.00001 s at 48000 Hz is
    // 0.48 and gives 0, which render refuses if nothing else adds to the length.
    return (juce::int64) std::llround (seconds * sampleRate);
}

void checkFitsInMemory (const juce::String& what, int channels, juce::int64 samples)
{
    // The limit is 536870912 samples over all channels, so a stereo render may have 268435456
    // frames, about 93 minutes at 48000 Hz. With at least one channel, a count that passes also
    // fits an int, which the later casts depend on. The product is formed in 64 bits so that it
    // can exceed the limit without wrapping.
    if ((juce::int64) channels * samples > kMaxSamplesInMemory)
        throw RenderError { what + " would hold " + juce::String (channels) + " channels of " + juce::String (samples)
                            + " samples, more than the " + juce::String (kMaxSamplesInMemory)
                            + " samples that a render keeps in memory" };
}

// Loads the file as plug-in state. Warnings from the check are printed and the preset is still
// applied; an error stops the render before the processor's state is touched.
void applyPreset (QuillfenAudioProcessor& processor, const juce::File& file)
{
    if (! file.existsAsFile())
        throw RenderError { "cannot read preset file " + quoted (file) };
    juce::StringArray warnings;
    juce::String error;
    const auto text = PresetCheck::read (file, PresetCheck::knownKeys (processor), warnings, error);
    if (! text)
        throw RenderError { quoted (file) + " " + error };
    for (const auto& warning : warnings)
        warn (quoted (file) + " " + warning);
    // The length is counted in UTF-8 bytes, not characters, and leaves out the terminating zero.
    processor.setStateInformation (text->toRawUTF8(), (int) text->getNumBytesAsUTF8());
}

// The plug-in as the renderer runs it: with its preferences in memory, and as the
// standalone application's instance, which has no cloud preset folder, so that a
// render leaves nothing in the user's home. MIDI may reach it only from its host, the
// renderer, which sends none, so it opens no system MIDI input either.
std::unique_ptr<QuillfenAudioProcessor> makeProcessor()
{
    // This and the next line must come before the construction, because the constructor is what
    // picks up the preferences mode and the wrapper type.
    UserPreferences::keepInMemory();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<QuillfenAudioProcessor>();
    // The type is a setting for whatever processor is created next, so it is put back to keep a
    // later one from inheriting it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->getMidiControl().setMidiReceiveFromDAW (true);
    return processor;
}

juce::AudioChannelSet channelSet (int channels)
{
    // No channels means a bus that is switched off, which is how a render without a sidechain
    // fills the second input bus.
    return channels == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (channels);
}

// A progress bar on standard error for long renders, redrawn at most four times a second.
class ProgressBar
{
public:
    // The total is at least 1 because show divides by it.
    explicit ProgressBar (juce::int64 totalToShow) : total (juce::jmax<juce::int64> (1, totalToShow)) {}

    void show (juce::int64 done)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        // The last call passes whatever the time, so the bar ends full and gets its line break.
        // The very low start value of lastDrawn lets the first call through as well.
        if (done < total && now - lastDrawn < 250.0)
            return;
        lastDrawn = now;

        // The product is taken in 64 bits before the division. With 3000 of 8000 samples done, 40
        // * 3000 / 8000 gives 15 filled places and 37%. The carriage return makes each drawing
        // cover the one before.
        const int width = 40, filled = (int) (width * done / total);
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), '.').c_str(), (int) (100 * done / total));
        if (done >= total)
            std::fputc ('\n', stderr);
    }

private:
    juce::int64 total;
    double lastDrawn = -1.0e9;
};

bool sameFile (const juce::File& a, const juce::File& b)
{
    // Options that were not given are empty files and must not match each other. Links are
    // followed, so an output path that is a link to the input counts as the input.
    return a != juce::File() && b != juce::File() && a.getLinkedTarget() == b.getLinkedTarget();
}

void writeAudio (const juce::File& file, juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Written beside the target and moved into place, so a failed render leaves no half file.
    juce::TemporaryFile temp (file);
    {
        // The inner block sets the order: the writer's destructor completes the header and closes
        // the file, and that has to happen before the file is moved.
        std::unique_ptr<juce::FileOutputStream> stream (temp.getFile().createOutputStream());
        if (stream == nullptr)
            throw RenderError { "cannot write " + quoted (file) };
        // The writer takes over the stream only if it is created. Until then the unique_ptr keeps
        // it, so a null writer leads to a throw that still closes the stream; after success,
        // release prevents a second delete.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, (unsigned) audio.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            throw RenderError { "cannot write a " + format.getFormatName() + " file with " + juce::String (audio.getNumChannels()) + " channels" };
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    // Replaces an existing target. If this throws, the TemporaryFile destructor removes the
    // temporary file.
    if (! temp.overwriteTargetFileWithTemporary())
        throw RenderError { "cannot write " + quoted (file) };
}

// The plug-in's own counts of samples it limited to ±1; the phaser's and the chorus's
// are reported only while that effect is on.
struct ClipCounters
{
    // render fills this struct by position, so the order of the fields matters.
    int output = 0, phaser = 0, chorus = 0;
    bool phaserOn = false, chorusOn = false;
};

void printSummary (FILE* report, const juce::AudioBuffer<float>& audio, double sampleRate, const Levels& levels, const ClipCounters& clips)
{
    // At least 1, so that the mean below never divides by zero.
    const double count = juce::jmax (1.0, (double) audio.getNumChannels() * audio.getNumSamples());
    // Full scale is 0 dB and 0.5 is about -6.0 dB. Silence has no logarithm, so it is shown as
    // -144.
    const auto dB = [] (double v) { return v > 0 ? 20.0 * std::log10 (v) : -144.0; };
    juce::String clipped = "clipped by the plug-in: " + juce::String (clips.output) + " at the output";
    if (clips.phaserOn)
        clipped << ", " << clips.phaser << " at the phaser feedback";
    if (clips.chorusOn)
        clipped << ", " << clips.chorus << " at the chorus";
    // The RMS is one figure over all channels together: the root of the summed squares divided by
    // channels times samples.
    std::fprintf (report, "rendered %.2f s, %d channels at %.0f Hz: peak %.1f dBFS, RMS %.1f dBFS, %lld samples at full scale\n%s\n",
                  audio.getNumSamples() / sampleRate, audio.getNumChannels(), sampleRate, dB (levels.peak),
                  dB (std::sqrt (levels.sumSquares / count)), (long long) levels.atFullScale, clipped.toRawUTF8());
    std::fflush (report);
}

// Runs the whole job in order of cost: the options and file headers are checked first, then sizes,
// then audio is read, and only then is the plug-in built. The output file is written last, so a
// throw before that leaves an existing one unchanged.
int render (const RenderOptions& options, FILE* report)
{
    // Comes before anything is read, since writing to one of these files would destroy the user's
    // source.
    for (const auto& source : { options.input, options.sidechain, options.preset })
        if (sameFile (source, options.output))
            throw RenderError { "--out " + quoted (options.output) + " would overwrite its input" };
    const auto outputFormat = AudioFiles::formatForExtension (options.output);
    if (outputFormat == nullptr)
        throw RenderError { "--out " + quoted (options.output) + " names no format the renderer writes: "
                            "end it in .wav for WAV or in .aif or .aiff for AIFF" };

    const bool fromFile = options.input != juce::File();
    std::optional<AudioFiles::Info> inputInfo;
    if (fromFile)
        inputInfo = inspectAudio (options.input);
    const double sampleRate = fromFile ? inputInfo->sampleRate : kDemoRate;
    const int channels = fromFile ? inputInfo->channels : 2;

    // The tail is silence going in, so that delays, releases and glides can finish.
    const auto body = options.seconds ? samplesIn (*options.seconds, sampleRate)
                                      : fromFile ? inputInfo->frames : samplesIn (kDemoSeconds, sampleRate);
    // Body and tail are rounded separately and added in 64 bits; the sum becomes an int only after
    // the memory check.
    const auto total = body + samplesIn (options.tailSeconds, sampleRate);
    if (total == 0)
        throw RenderError { "nothing to render: --seconds and --tail make less than one sample at "
                            + juce::String (sampleRate) + " Hz" };
    checkFitsInMemory ("the render", channels, total);
    const int length = (int) total;

    juce::AudioBuffer<float> sidechain;
    if (options.sidechain != juce::File())
    {
        const auto info = inspectAudio (options.sidechain);
        // Nothing here resamples, so the two rates must be exactly equal.
        if (info.sampleRate != sampleRate)
            throw RenderError { "the sidechain runs at " + juce::String (info.sampleRate) + " Hz, the input at "
                                + juce::String (sampleRate) + " Hz" };
        if (channels >= MAX_CHANNELS)
            throw RenderError { "the sidechain cannot reach the plug-in: it takes " + juce::String (MAX_CHANNELS)
                                + " input channels in total, main plus sidechain, and the input has " + juce::String (channels) };
        // A sidechain longer than the render is cut to its length. A shorter one stays short, and
        // the block loop gives silence for the rest.
        const auto frames = juce::jmin (info.frames, total);
        checkFitsInMemory ("the sidechain", info.channels, frames);
        sidechain = readAudio (options.sidechain, info, frames);
    }

    auto input = fromFile ? readAudio (options.input, *inputInfo, juce::jmin (inputInfo->frames, body)) : makeDemo ((int) body);
    // Keeps the audio and clears the added samples, which makes the tail. It also fills a gap
    // inside the body: a 2 s file with --seconds 5 is read for 2 s and followed by 3 s of silence.
    input.setSize (channels, length, true, true);

    auto processor = makeProcessor();
    // The sidechain bus is listed even when it is disabled, because a layout has to name each bus
    // the processor has.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet (channels));
    layout.inputBuses.add (channelSet (sidechain.getNumChannels()));
    layout.outputBuses.add (channelSet (channels));
    if (! processor->setBusesLayout (layout))
        throw RenderError { "the plug-in does not accept " + juce::String (channels) + " input channels" };

    // A preset replaces the demo setting, so the demo audio can be played through the user's own
    // preset. An input file without a preset runs with the plug-in's initial state.
    if (options.preset != juce::File())
        applyPreset (*processor, options.preset);
    else if (! fromFile)
        setUpDemo (*processor);

    // Runs after the preset or demo setting so that --set has the last word.
    for (const auto& [index, value] : options.overrides)
        processor->setParameterValue (index, value);

    RenderPlayHead playHead;
    // The demo gets 120 beats per minute unless --bpm is given. An input file gets no assumed
    // tempo.
    playHead.bpm = fromFile ? options.bpm : options.bpm.value_or (120.0);
    processor->setPlayHead (&playHead);
    // Records the rate and block size in the base class, which prepareToPlay alone does not do;
    // code that asks the processor for its sample rate depends on it.
    processor->setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor->prepareToPlay (sampleRate, options.blockSize);

    const int sidechainChannels = sidechain.getNumChannels();
    // processBlock works in place, so the buffer needs room for the larger side. A stereo input
    // with a stereo sidechain has 4 inputs and 2 outputs and needs 4 channels.
    juce::AudioBuffer<float> block (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), options.blockSize);
    juce::AudioBuffer<float> output (channels, length);
    juce::MidiBuffer midi;
    std::optional<ProgressBar> progress;
    if (length > 20 * sampleRate)
        progress.emplace (length);

    // The last block may be short: 1200 samples in blocks of 512 go through as 512, 512 and 176.
    for (int start = 0; start < length; start += options.blockSize)
    {
        const int n = juce::jmin (options.blockSize, length - start);
        // The last argument keeps the memory already allocated, so a shorter last block causes no
        // new allocation.
        block.setSize (block.getNumChannels(), n, false, false, true);
        // The buffer still holds the previous block's output. Without this, those samples would
        // enter the sidechain channels once the sidechain file has run out.
        block.clear();
        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, input, c, start, n);
        // Sidechain channels follow directly after the main ones, matching the bus order in the
        // layout. The copy stops at the end of the sidechain, which may fall inside a block.
        for (int c = 0; c < sidechainChannels; ++c)
            if (start < sidechain.getNumSamples())
                block.copyFrom (channels + c, 0, sidechain, c, start, juce::jmin (n, sidechain.getNumSamples() - start));

        playHead.position = start;
        processor->processBlock (block, midi);
        // Drops any events the plug-in left in the buffer, which would otherwise come back as
        // input with the next block.
        midi.clear();

        for (int c = 0; c < channels; ++c)
            output.copyFrom (c, start, block, c, 0, n);
        if (progress)
            progress->show (start + n);
    }
    processor->releaseResources();

    const auto levels = measure (output);
    // One NaN or infinity fails the whole render, and the check stands before writeAudio so that
    // no such file is produced. The channel is counted from 1 in the message.
    if (levels.notFinite > 0)
        throw RenderError { "the plug-in produced " + juce::String (levels.notFinite) + " samples that are not finite, the first on channel "
                            + juce::String (levels.channelNotFinite + 1) + " at " + juce::String (levels.firstNotFinite / sampleRate, 3)
                            + " s; nothing was written" };

    writeAudio (options.output, *outputFormat, output, sampleRate);
    // Read after the last block, so the summary goes by the switches as they stand at the end of
    // the render.
    const auto isOn = [&] (int index) { return isSwitchOn (processor->getParameterValue (index)); };
    printSummary (report, output, sampleRate, levels,
                  { processor->outputClipCount, processor->phaserClipCount, processor->chorusClipCount,
                    isOn (ParamIndex::Phaser_On), isOn (ParamIndex::Chorus_On) });
    return 0;
}

// The renderer's report goes to standard output, where the plug-in prints its
// diagnostic lines too, from any thread. Unless those are asked for, standard output
// is pointed at the null device and the report keeps its own handle on the real one.
FILE* openReport (bool withDiagnostics)
{
    if (withDiagnostics)
        return stdout;
   #ifdef _WIN32
    const char* const nullDevice = "NUL";
    const int notInherited = O_NOINHERIT;
   #else
    const char* const nullDevice = "/dev/null";
    const int notInherited = O_CLOEXEC;
   #endif
    // Text still in the buffer has to go out while the descriptor points at the real output; after
    // dup2 it would go to the null device.
    std::fflush (stdout);
    // This duplicate is the only way back to the real output once descriptor 1 has been replaced.
    const int kept = ::dup (STDOUT_FILENO);
    const int null = ::open (nullDevice, O_WRONLY | notInherited);
    FILE* report = kept >= 0 ? ::fdopen (kept, "w") : nullptr;
    // If any step fails, the render goes on with plain stdout: diagnostic lines may then appear
    // beside the report, but the report is not lost.
    if (report == nullptr || null < 0 || ::dup2 (null, STDOUT_FILENO) < 0)
        return stdout;
    ::close (null);
    return report;
}
} // namespace

// Exits with 0 on success, 1 when the render fails and 2 when the command line is wrong, so that
// scripts can tell them apart.
int main (int argc, char* argv[])
{
    // Sets up JUCE's message thread for as long as main runs, so it is declared before anything
    // that may use it and is destroyed last.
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
    if (options->showVersion)
    {
        // The project's version, as the plug-ins carry it.
        std::printf ("quillfen-render %s\n", JucePlugin_VersionString);
        return 0;
    }
    // Answered before openReport runs, while standard output is still the real one.
    if (options->listParams)
    {
        std::fputs (describeParameters().toRawUTF8(), stdout);
        return 0;
    }

    try
    {
        // The argument is evaluated first, so standard output is already redirected when render
        // creates the plug-in, and lines printed during its construction are silenced too.
        return render (*options, openReport (options->verbose));
    }
    catch (const RenderError& e)
    {
        std::fprintf (stderr, "quillfen-render: %s\n", e.message.toRawUTF8());
        return 1;
    }
}
