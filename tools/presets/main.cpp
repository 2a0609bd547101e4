// quillfen-make-presets: writes the factory presets. Each one is a fresh processor
// with a few parameters changed, saved by the processor itself, so every file is a
// complete state record of the current layout.
//
//   quillfen-make-presets <folder>

#include "core/PluginProcessor.h"
#include "engine/Modulation.h"
#include "engine/Routing.h"
#include "engine/Tremolo.h"
#include "engine/Wah.h"
#include "params/MusicalTables.h"
#include "params/ParameterTable.h"
#include "presets/PresetHandler.h"

#include <juce_events/juce_events.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// The constants used as index come from ParamIndex. A parameter that a preset does not list is
// never touched and keeps whatever value a newly built processor gives it.
struct Setting
{
    int index;
    // Passed on unchanged, in the units the table is written in, such as 9000 or -40, not scaled
    // to 0..1. Switches and modes are floats too. An integer constant converts inside the braces,
    // but an int known only at run time would be a narrowing error there.
    float value;
};

// An LFO rate locked to the tempo: the beat-fraction parameter, its beat fraction and the rate parameter.
struct TempoSync
{
    // All three members are plain ints, so the compiler cannot catch a swapped pair. The order is
    // the one makeRecord passes on, as in { Phaser_LFOFrac, eighth, Phaser_Rate }.
    int fractionIndex;
    int fraction;
    int rateIndex;
};

// The strings are literals, so the bare pointers stay valid for the whole run.
struct FactoryPreset
{
    // Used twice: PresetFiles::fileNameOf turns it into the file name, and makeRecord hands it to
    // the preset library. Two entries that gave the same file name would leave only the later one
    // on disk.
    const char* name;
    const char* comment;
    std::vector<Setting> settings;
    // The default lets presets without a tempo lock leave out the last brace group. A preset that
    // locks a rate here does not also list that rate in settings, so each rate has one source.
    std::vector<TempoSync> synced = {};
};

// An effect waveform value: an LFO waveform id plus 0.5 is that waveform unblended.
constexpr float unblended (int waveform) { return (float) waveform + 0.5f; }
// These are for the effects' own waveform parameters. A modulation slot's source uses a different
// numbering and goes through modulationSource instead. An id of 2, for example, would become 2.5.
constexpr float sine = unblended (LFO::sine), triangle = unblended (LFO::triangle),
                slewSquare = unblended (LFO::slewSquare);

// A modulation source value: the source code of a waveform, unblended.
float modulationSource (int waveform)
{
    // The table maps source code to waveform, so this searches it backwards by value and returns
    // the first code that matches, plus 0.5.
    for (const auto& [code, sourceWaveform] : sModSrc2LFOwaveform)
        if (sourceWaveform == waveform)
            return unblended (code);
    std::fprintf (stderr, "no modulation source for waveform %d\n", waveform);
    // The call sits in the initialiser of factoryPresets, so this runs before main: a missing
    // waveform ends the program whatever its arguments, with no temporary home made and no preset
    // written.
    std::exit (1);
}

using namespace ParamIndex;
using namespace BeatFraction;

// Levels: a sine at -6 dBFS, at any frequency, leaves every preset under full scale, and
// nothing clips inside the phaser's feedback or the chorus on the way. Where resonances
// stack up (strong feedback, a wah into a phaser) the input gain is lowered and the output
// gain makes up for it.
const std::vector<FactoryPreset> factoryPresets {
    { "Phaser:Slow Sweep", "Four-pole phaser drifting slowly, wide in stereo. Pads and clean guitar.",
      { { Phaser_On, 1 }, { PhaserMode, 2 }, { Phaser_NrPoles, 4 }, { Phaser_Rate, 0.15f },
        { Phaser_FeedbackAm, 55 }, { Phaser_LFOWave, sine }, { Phaser_Q_Rate, 0.3f },
        { Phaser_StereoDelta, 25 }, { TrueStereo, 1 }, { InGain, -2 }, { OutGain, -3 } } },
    { "Phaser:Deep Jet", "Six poles with strong feedback and inverted phase for a jet-like sweep.",
      { { Phaser_On, 1 }, { PhaserMode, 3 }, { Phaser_NrPoles, 6 }, { Phaser_Rate, 0.08f },
        { Phaser_FeedbackAm, 80 }, { Phaser_Phase, 1 }, { Phaser_LFOWave, triangle },
        { Phaser_StereoDelta, 15 }, { TrueStereo, 1 }, { InGain, -9 }, { OutGain, -1 } } },
    { "Phaser:Eighths", "Phaser locked to eighth notes with a triangle sweep. Rhythm parts.",
      { { Phaser_On, 1 }, { PhaserMode, 2 }, { Phaser_NrPoles, 3 }, { Phaser_FeedbackAm, 40 },
        { Phaser_LFOWave, triangle }, { OutGain, -4 } },
      { { Phaser_LFOFrac, eighth, Phaser_Rate } } },

    { "Chorus:Lush Ensemble", "Slow, wide chorus with a little feedback and a darkened delay path.",
      { { Chorus_On, 1 }, { Chorus_Time, 22 }, { Chorus_Rate, 0.7f }, { Chorus_Depth, 35 },
        { Chorus_Wave, sine }, { Chorus_FeedbackAm, 12 }, { Chorus_LP, 9000 }, { Chorus_HP, 120 },
        { Chorus_StereoDelta, 30 }, { TrueStereo, 1 }, { OutGain, -1 } } },
    { "Chorus:Doubler", "Short delay with a gentle wobble: a second player behind the first.",
      { { Chorus_On, 1 }, { Chorus_Am, 70 }, { Chorus_Time, 38 }, { Chorus_Rate, 0.25f },
        { Chorus_Depth, 8 }, { Chorus_Wave, triangle }, { Chorus_HP, 200 },
        { Chorus_StereoDelta, 40 }, { TrueStereo, 1 }, { OutGain, 2 } } },
    { "Chorus:Quarter Shimmer", "Bright chorus that breathes once per beat.",
      { { Chorus_On, 1 }, { Chorus_Time, 12 }, { Chorus_Depth, 45 }, { Chorus_Wave, sine },
        { Chorus_FeedbackAm, 25 }, { Chorus_HP, 300 }, { OutGain, -2 } },
      { { Chorus_LFOFrac, quarter, Chorus_Rate } } },

    { "Wah:Envelope Funk", "Ladder wah that opens with the playing dynamics. Clavinet and funk guitar.",
      { { Wah_On, 1 }, { Wah_Src, WahSource::levelRise }, { Wah_Mode, WahSettings::ladder }, { Wah_Freq, 350 },
        { Wah_Reson, 7 }, { Wah_EnvAtk, 4 }, { Wah_EnvRelease, 160 }, { Wah_EnvSens, 0.6f }, { OutGain, -3 } } },
    { "Wah:Sidechain Pump", "Band-pass wah driven by the sidechain input: feed it a kick or a hi-hat.",
      { { Wah_On, 1 }, { Wah_Src, WahSource::sidechainThreshold }, { Wah_Mode, WahSettings::bandPass },
        { Wah_Freq, 500 }, { Wah_Reson, 5 }, { Wah_EnvThresh, -40 }, { Wah_EnvAtk, 2 }, { Wah_EnvRelease, 200 },
        { OutGain, -4.5f } } },
    { "Wah:Quarter Note Wah", "Wah pedal rocked by a triangle LFO once per beat.",
      { { Wah_On, 1 }, { Wah_Src, WahSource::lfo }, { Wah_Mode, WahSettings::ladder }, { Wah_Freq, 450 },
        { Wah_Reson, 6 }, { Wah_LFO_Wave, triangle }, { Wah_LFO_Depth, 80 }, { Wah_StereoDelta, 0 }, { OutGain, -3 } },
      { { Wah_LFOFrac, quarter, Wah_Lfo_Rate } } },

    { "Tremolo:Harmonic Vibe", "Harmonic tremolo: lows and highs pulse against each other, as in old amps.",
      { { Trem_On, 1 }, { Trem_Mode, TremoloSettings::harmonic }, { Trem_HarmFreq, 700 }, { Trem_Rate, 5.5f },
        { Trem_Depth, 80 }, { Trem_Wave, sine }, { OutGain, -3 } } },
    { "Tremolo:Amp Trem Eighths", "Classic amplitude tremolo locked to eighth notes.",
      { { Trem_On, 1 }, { Trem_Mode, TremoloSettings::amplitude }, { Trem_Depth, 60 }, { Trem_Wave, sine } },
      { { Trem_LFOFrac, eighth, Trem_Rate } } },
    { "Tremolo:Square Chop", "Hard square-wave gate on quarter notes for stuttering pads.",
      { { Trem_On, 1 }, { Trem_Mode, TremoloSettings::amplitude }, { Trem_Depth, 90 }, { Trem_Wave, slewSquare } },
      { { Trem_LFOFrac, quarter, Trem_Rate } } },

    { "Chains:Serial Funk", "Envelope wah into chorus into phaser into tremolo: one long serial chain.",
      { { Wah_On, 1 }, { Wah_Src, WahSource::levelRise }, { Wah_Freq, 400 }, { Wah_Reson, 4 },
        { Wah_OutDest, OutDest::intoChorus },
        { Chorus_On, 1 }, { Chorus_Am, 50 }, { Chorus_Depth, 20 }, { Chorus_OutDest, OutDest::intoPhaser },
        { Phaser_On, 1 }, { Phaser_Am, 60 }, { Phaser_Rate, 0.3f }, { Phaser_OutDest, OutDest::intoTremolo },
        { Trem_On, 1 }, { Trem_Depth, 30 }, { Trem_Rate, 4 }, { InGain, -10 }, { OutGain, -4 } } },
    { "Chains:Parallel Space", "Chorus and phaser side by side into the output, each panned to one side.",
      { { Chorus_On, 1 }, { Chorus_Time, 25 }, { Chorus_Depth, 30 }, { Chorus_Pan_LR, -50 },
        { Chorus_OutDest, OutDest::mainOutput }, { Phaser_On, 1 }, { Phaser_Rate, 0.2f }, { Phaser_Pan_LR, 50 },
        { Phaser_OutDest, OutDest::mainOutput }, { TrueStereo, 1 }, { InGain, -1 }, { OutGain, -2.5f } } },
    { "Chains:Wah Into Phaser", "Slow LFO wah feeding a two-bar phaser, in time with the song.",
      { { Wah_On, 1 }, { Wah_Src, WahSource::lfo }, { Wah_Freq, 600 }, { Wah_Reson, 4 },
        { Wah_OutDest, OutDest::intoPhaser },
        { Phaser_On, 1 }, { Phaser_NrPoles, 4 }, { Phaser_FeedbackAm, 50 }, { InGain, -8 }, { OutGain, -3.5f } },
      { { Wah_LFOFrac, oneBar, Wah_Lfo_Rate }, { Phaser_LFOFrac, twoBars, Phaser_Rate } } },
    { "Chains:Breathing Chorus", "Chorus whose depth swells and fades with the first modulation slot.",
      { { Chorus_On, 1 }, { Chorus_Time, 18 }, { Chorus_Depth, 40 }, { Chorus_Rate, 1.2f },
        { Mod1Source, modulationSource (LFO::sine) }, { Mod1Dest, ModDest::chorusDepth }, { Mod1_Depth, 70 },
        { LFO1Freq, 0.1f },
        { TrueStereo, 1 }, { Chorus_StereoDelta, 20 }, { OutGain, -1 } } },
};

// Needs JUCE to be initialised and HOME already redirected, so main calls it only inside its inner
// scope. The processor is local and gone by the time the record is returned.
juce::MemoryBlock makeRecord (const FactoryPreset& preset)
{
    // One processor per preset, so nothing set for an earlier preset carries over into the next.
    QuillfenAudioProcessor processor;
    for (const auto& [index, value] : preset.settings)
        processor.setParameterValue (index, value);
    // Runs after the plain settings. The call also receives the index of the rate parameter that
    // belongs to the beat fraction.
    for (const auto& [fractionIndex, fraction, rateIndex] : preset.synced)
        processor.setLFOBeatFracNr (fractionIndex, fraction, rateIndex);

    // Has to come before the state is taken, so that the library already holds this preset's texts
    // when the processor saves itself.
    processor.getPresetLibrary().restoreTexts ({ preset.name, preset.comment, "Harlowe" });

    juce::MemoryBlock record;
    processor.getStateInformation (record);
    return record;
}
} // namespace

// Exit status: 0 when every preset was written, 1 when at least one write failed, 2 for a wrong
// argument count.
int main (int argc, char* argv[])
{
    // Checked before anything is created, so this early return has nothing to clean up.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: quillfen-make-presets <folder>\n");
        return 2;
    }

    // A fresh home, so that no default preset or preference of this machine's user
    // leaks into the records.
    const auto home = juce::File::createTempFile ("quillfen-presets-home");
    // createTempFile only picks an unused name, so the folder itself has to be made here.
    home.createDirectory();
    // Must precede the JUCE start-up and the first processor, which could otherwise look up the
    // real home. The 1 overwrites an existing value, and setenv copies the string, so the
    // temporary may go.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    // Set separately because the user may have exported it already, and it would then still point
    // at the real configuration despite the new HOME.
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int failures = 0;
    {
        // First in its block, so it is destroyed last, after every processor. The block ends
        // before the temporary home is deleted, so JUCE has shut down by then.
        juce::ScopedJuceInitialiser_GUI juce;
        // A relative argument is resolved against the working directory, while an absolute one is
        // used as it is: from /work, "out" gives /work/out and "/srv/out" stays /srv/out.
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
        // Does nothing if the folder exists. If it cannot be made, that shows up as failed writes
        // below.
        folder.createDirectory();
        for (const auto& preset : factoryPresets)
        {
            const auto file = folder.getChildFile (PresetFiles::fileNameOf (preset.name));
            const auto record = makeRecord (preset);
            // A file left by an earlier run is replaced, so the tool can be run again on the same
            // folder.
            if (! file.replaceWithData (record.getData(), record.getSize()))
            {
                std::fprintf (stderr, "cannot write '%s'\n", file.getFullPathName().toRawUTF8());
                // Counts and carries on, so one run reports every file that could not be written.
                ++failures;
            }
        }
    }
    home.deleteRecursively();
    // The count is reduced to 0 or 1, which keeps 2 for the usage error even when exactly two
    // writes fail.
    return failures == 0 ? 0 : 1;
}
