/*
 * Builds one page of the plug-in editor from static tables and keeps it in step with the
 * processor. The constructor creates the controls from the table rows, lays the page out, copies
 * the stored values in and starts a timer. From then on a listener callback finds the row that
 * owns its sender and writes to a parameter or to the MIDI settings, while update_UI and
 * update_dependant_UI carry values the other way without notifying. The timer drives the LEDs from
 * the LFO rates and two processor counters. A component ID ties each control to its placement, so
 * the tables and sPlacements must agree on it.
 */
#include "editor/pages/AdvPanel1.h"

#include "core/PluginProcessor.h"
#include "editor/EditorAssets.h"
#include "editor/Placement.h"
#include "midi/MidiControl.h"
#include "params/MusicalTables.h"
#include "params/ParameterTable.h"
#include "params/ParameterText.h"

#include <algorithm>
#include <cmath>

namespace
{
using Waveform = EditorAssets::Waveform;

// The picture of each modulation source code the waveform strips offer.
const std::map<int, Waveform> sModSourcePictures {
    { 0, Waveform::sine }, { 1, Waveform::square }, { 2, Waveform::sawDown }, { 3, Waveform::sawUp },
    { 4, Waveform::triangle }, { 5, Waveform::pulse }, { 7, Waveform::random },
};

// The order must be that of the enum's numeric values: the constructor stores the icon of entry i
// at waveformIcons[i], and later lookups index that array with the Waveform value itself. It is
// not the order of the source codes, where pulse is 5 and random is 7.
constexpr std::array<Waveform, 7> sAllWaveforms { Waveform::sine, Waveform::square, Waveform::sawDown,
                                                  Waveform::sawUp, Waveform::triangle, Waveform::random,
                                                  Waveform::pulse };

// Keyed by component ID, with left, top, width and height as fractions of the page: versionLabel
// ends at 0.6971 + 0.2743 = 0.9714 of the width. The two WaveSlider rows overlap their wave
// button, the destination caption and, for slot 2, the wah attack knob. That works because the
// strips are stacked on top and stay hidden until opened.
const Placement sPlacements[] {
    // MIDI
    { "progChangeModeBox", 0.7486f, 0.625f, 0.2114f, 0.0563f },
    { "midiChannelBox", 0.88f, 0.7f, 0.08f, 0.0563f },
    { "ccEnableToggle", 0.88f, 0.7708f, 0.0457f, 0.0667f },
    { "dawMidiToggle", 0.88f, 0.8458f, 0.0457f, 0.0667f },
    { "progChangeModeLabel", 0.7371f, 0.5729f, 0.24f, 0.0438f },
    { "midiChannelLabel", 0.7371f, 0.7083f, 0.1229f, 0.0438f },
    { "ccEnableLabel", 0.7371f, 0.7833f, 0.1029f, 0.0438f },
    { "dawMidiLabel", 0.7371f, 0.8583f, 0.1257f, 0.0417f },
    // modulation slot 1
    { "lfo1RateSlider", 0.0257f, 0.0167f, 0.0857f, 0.1458f },
    { "mod1DepthSlider", 0.1371f, 0.0167f, 0.0857f, 0.1458f },
    { "mod1SlewSlider", 0.2457f, 0.0167f, 0.0857f, 0.1458f },
    { "lfo1Led", 0.0971f, 0.1208f, 0.0286f, 0.0396f },
    { "lfo1FracBox", 0.0114f, 0.25f, 0.1186f, 0.05f },
    { "mod1DestBox", 0.1514f, 0.25f, 0.1714f, 0.05f },
    { "mod1WaveButton", 0.0457f, 0.3083f, 0.0529f, 0.0542f },
    { "mod1WaveSlider", 0.0286f, 0.3083f, 0.4014f, 0.0688f },
    { "lfo1Label", 0.0371f, 0.1708f, 0.0629f, 0.0417f },
    { "mod1DepthLabel", 0.1486f, 0.1708f, 0.0629f, 0.0417f },
    { "mod1DepthUnitLabel", 0.2f, 0.1333f, 0.0286f, 0.0292f },
    { "mod1SlewLabel", 0.2486f, 0.1708f, 0.0771f, 0.0417f },
    { "mod1DestLabel", 0.1771f, 0.3042f, 0.1157f, 0.05f },
    // modulation slot 2
    { "lfo2RateSlider", 0.36f, 0.0167f, 0.0857f, 0.1458f },
    { "mod2DepthSlider", 0.4714f, 0.0167f, 0.0857f, 0.1458f },
    { "mod2SlewSlider", 0.58f, 0.0167f, 0.0857f, 0.1458f },
    { "lfo2Led", 0.4314f, 0.1208f, 0.0286f, 0.0396f },
    { "lfo2FracBox", 0.3543f, 0.25f, 0.1186f, 0.05f },
    { "mod2DestBox", 0.4857f, 0.25f, 0.1714f, 0.05f },
    { "mod2WaveButton", 0.38f, 0.3083f, 0.0529f, 0.0542f },
    { "mod2WaveSlider", 0.36f, 0.3083f, 0.4014f, 0.0688f },
    { "lfo2Label", 0.3714f, 0.1708f, 0.0629f, 0.0417f },
    { "mod2DepthLabel", 0.4829f, 0.1708f, 0.0629f, 0.0417f },
    { "mod2DepthUnitLabel", 0.5343f, 0.1333f, 0.0286f, 0.0292f },
    { "mod2SlewLabel", 0.5829f, 0.1708f, 0.0771f, 0.0417f },
    { "mod2DestLabel", 0.5114f, 0.3042f, 0.1157f, 0.05f },
    // gains and the LFO slew
    { "inGainSlider", 0.68f, 0.0292f, 0.0857f, 0.1458f },
    { "outGainSlider", 0.7857f, 0.0292f, 0.0857f, 0.1458f },
    { "slewRateSlider", 0.9029f, 0.0292f, 0.0857f, 0.1458f },
    { "clipLed", 0.8657f, 0.1375f, 0.0286f, 0.0396f },
    { "inGainUnitLabel", 0.7429f, 0.1458f, 0.0286f, 0.0292f },
    { "inGainLabel", 0.6857f, 0.1833f, 0.0829f, 0.0292f },
    { "outGainLabel", 0.7914f, 0.1833f, 0.0971f, 0.0292f },
    { "slewRateLabel", 0.8943f, 0.1833f, 0.0971f, 0.0292f },
    // wah envelope and tremolo threshold
    { "wahAttackSlider", 0.68f, 0.2667f, 0.0857f, 0.1458f },
    { "wahReleaseSlider", 0.7857f, 0.2667f, 0.0857f, 0.1458f },
    { "tremThreshSlider", 0.9029f, 0.2667f, 0.0857f, 0.1458f },
    { "wahAttackUnitLabel", 0.7486f, 0.3792f, 0.0314f, 0.0292f },
    { "wahReleaseUnitLabel", 0.8543f, 0.3792f, 0.0314f, 0.0292f },
    { "tremThreshUnitLabel", 0.9686f, 0.3792f, 0.0286f, 0.0292f },
    { "wahAttackLabel", 0.6743f, 0.4208f, 0.0971f, 0.0292f },
    { "wahReleaseLabel", 0.7829f, 0.4208f, 0.0914f, 0.0292f },
    { "tremThreshLabel", 0.9f, 0.4208f, 0.0914f, 0.0292f },
    { "biasedTremToggle", 0.6943f, 0.4667f, 0.0486f, 0.0625f },
    { "biasedTremLabel", 0.7457f, 0.4833f, 0.2429f, 0.0292f },
    // effects: routing, pans, stereo spread
    { "wahTitleLabel", 0.14f, 0.4667f, 0.1086f, 0.0417f },
    { "chorusTitleLabel", 0.2686f, 0.4667f, 0.1086f, 0.0417f },
    { "phaserTitleLabel", 0.3943f, 0.4667f, 0.1086f, 0.0417f },
    { "tremTitleLabel", 0.5171f, 0.4667f, 0.1086f, 0.0417f },
    { "outToLabel", 0.0086f, 0.525f, 0.0943f, 0.0417f },
    { "wahOutBox", 0.1343f, 0.5208f, 0.1186f, 0.05f },
    { "chorusOutBox", 0.2629f, 0.5208f, 0.1186f, 0.05f },
    { "phaserOutBox", 0.3886f, 0.5208f, 0.1186f, 0.05f },
    { "mixLabel", 0.5171f, 0.525f, 0.1086f, 0.0417f },
    { "wahPanSlider", 0.1514f, 0.6125f, 0.0857f, 0.1458f },
    { "chorusPanSlider", 0.28f, 0.6125f, 0.0857f, 0.1458f },
    { "phaserPanSlider", 0.4057f, 0.6125f, 0.0857f, 0.1458f },
    { "tremPanSlider", 0.5343f, 0.6125f, 0.0857f, 0.1458f },
    { "wahPanLabel", 0.1629f, 0.7667f, 0.06f, 0.025f },
    { "chorusPanLabel", 0.2943f, 0.7667f, 0.06f, 0.025f },
    { "phaserPanLabel", 0.42f, 0.7625f, 0.06f, 0.025f },
    { "tremPanLabel", 0.5486f, 0.7667f, 0.06f, 0.025f },
    { "trueStereoToggle", 0.0286f, 0.7458f, 0.0743f, 0.0917f },
    { "trueStereoLabel", 0.0086f, 0.8458f, 0.1114f, 0.0438f },
    { "wahStereoSlider", 0.1514f, 0.8042f, 0.0857f, 0.1458f },
    { "chorusStereoSlider", 0.28f, 0.8042f, 0.0857f, 0.1458f },
    { "phaserStereoSlider", 0.4057f, 0.8042f, 0.0857f, 0.1458f },
    { "tremStereoSlider", 0.5343f, 0.8042f, 0.0857f, 0.1458f },
    { "wahStereoLabel", 0.1629f, 0.9583f, 0.0657f, 0.025f },
    { "chorusStereoLabel", 0.2914f, 0.9583f, 0.0657f, 0.025f },
    { "phaserStereoLabel", 0.4143f, 0.9583f, 0.0657f, 0.025f },
    { "tremStereoLabel", 0.5457f, 0.9583f, 0.0657f, 0.025f },
    // foot
    { "madeWithLabel", 0.0029f, 0.9625f, 0.1143f, 0.0271f },
    { "versionLabel", 0.6971f, 0.95f, 0.2743f, 0.0417f },
};

// Gives the host's parameter object for an index, or nullptr when the index lies outside the
// processor's list, so callers test the result before using it for a change gesture.
juce::AudioProcessorParameter* hostParameter (QuillfenAudioProcessor& processor, int param)
{
    const auto& parameters = processor.getParameters();
    return param >= 0 && param < parameters.size() ? parameters[param] : nullptr;
}
} // namespace

//==============================================================================
const std::vector<AdvancedPanel1::KnobRow>& AdvancedPanel1::knobTable()
{
    using A = AdvancedPanel1;
    using P = std::pair<double, double>;
    // After the parameter come minimum, maximum, step, skew, text box height, double-click value
    // and double-click pair. An empty double-click value sets none at creation. A pair such as 50
    // and 100 makes double-clicks alternate, but sliderValueChanged arms it only once the knob
    // reaches one of the two values. The second string becomes the slider's name, which the
    // drawing depends on, so it is not free text.
    static const std::vector<KnobRow> rows {
        { &A::slewRateSlider, "slewRateSlider", "", ParamIndex::SlewRate, 0, 100, 0.1, 1, 14, 4, {} },
        { &A::mod1DepthSlider, "mod1DepthSlider", "slider", ParamIndex::Mod1_Depth, 0, 100, 0.1, 1, 16, {}, P { 50, 100 } },
        { &A::lfo1RateSlider, "lfo1RateSlider", "lookahead slider", ParamIndex::LFO1Freq, 0, 40, 0.01, 0.3, 16, {}, {} },
        { &A::wahPanSlider, "wahPanSlider", "mid_is_zero_slider", ParamIndex::Wah_Pan_LR, -100, 100, 0.1, 1, 14, 0, {} },
        { &A::chorusPanSlider, "chorusPanSlider", "mid_is_zero_slider", ParamIndex::Chorus_Pan_LR, -100, 100, 0.1, 1, 14, 0, {} },
        { &A::phaserPanSlider, "phaserPanSlider", "mid_is_zero_slider", ParamIndex::Phaser_Pan_LR, -100, 100, 0.1, 1, 14, 0, {} },
        { &A::tremPanSlider, "tremPanSlider", "mid_is_zero_slider", ParamIndex::Trem_Pan_LR, -100, 100, 0.1, 1, 14, 0, {} },
        { &A::inGainSlider, "inGainSlider", "slider", ParamIndex::InGain, -30, 30, 0.1, 1, 16, 0, {} },
        { &A::outGainSlider, "outGainSlider", "slider", ParamIndex::OutGain, -30, 30, 0.1, 1, 16, 0, {} },
        { &A::tremStereoSlider, "tremStereoSlider", "slider", ParamIndex::Tremelo_StereoDelta, 0, 100, 0.1, 1, 16, 0, P { 0, 50 } },
        { &A::phaserStereoSlider, "phaserStereoSlider", "slider", ParamIndex::Phaser_StereoDelta, 0, 100, 0.1, 1, 16, 0, P { 0, 50 } },
        { &A::chorusStereoSlider, "chorusStereoSlider", "slider", ParamIndex::Chorus_StereoDelta, 0, 100, 0.1, 1, 16, 0, P { 0, 50 } },
        { &A::wahStereoSlider, "wahStereoSlider", "slider", ParamIndex::Wah_StereoDelta, 0, 100, 0.1, 1, 16, 0, P { 0, 50 } },
        { &A::wahAttackSlider, "wahAttackSlider", "lookahead slider", ParamIndex::Wah_EnvAtk, 0, 100, 0.01, 0.3, 16, {}, {} },
        { &A::wahReleaseSlider, "wahReleaseSlider", "lookahead slider", ParamIndex::Wah_EnvRelease, 0, 1000, 0.01, 1, 16, {}, {} },
        // Its arc runs from the right end; update_dependant_UI turns it round while the tremolo is biased.
        { &A::tremThreshSlider, "tremThreshSlider", "right_is_zero_slider", ParamIndex::Trem_Thresh, -100, 0, 0.1, 1.5, 16, {}, {} },
        { &A::mod1SlewSlider, "mod1SlewSlider", "", ParamIndex::Mod1LFO_SlewRate, 0, 100, 0.1, 1, 14, {}, {} },
        { &A::mod2DepthSlider, "mod2DepthSlider", "slider", ParamIndex::Mod2_Depth, 0, 100, 0.1, 1, 16, {}, P { 50, 100 } },
        { &A::lfo2RateSlider, "lfo2RateSlider", "lookahead slider", ParamIndex::LFO2Freq, 0, 40, 0.01, 0.3, 16, {}, {} },
        { &A::mod2SlewSlider, "mod2SlewSlider", "", ParamIndex::Mod2LFO_SlewRate, 0, 100, 0.1, 1, 14, {}, {} },
    };
    return rows;
}

const std::vector<AdvancedPanel1::BoxRow>& AdvancedPanel1::boxTable()
{
    using A = AdvancedPanel1;
    // Menu ids are the stored value plus one, since a JUCE combo box reserves id 0 for "nothing
    // selected": program change mode 0 is "Off" with id 1. The beat fraction rows leave their
    // items empty because createControls fills them, and they name the rate parameter as well,
    // which is handed to the processor together with the fraction.
    static const std::vector<BoxRow> rows {
        { &A::progChangeModeBox, "progChangeModeBox", BoxKind::progChangeMode, -1, { { "Off", 1 }, { "Index", 2 }, { "Name", 3 } } },
        { &A::midiChannelBox, "midiChannelBox", BoxKind::midiChannel },
        { &A::mod1DestBox, "mod1DestBox", BoxKind::parameter, ParamIndex::Mod1Dest, menuItems (sModDestNames[0]) },
        { &A::lfo1FracBox, "lfo1FracBox", BoxKind::beatFraction, ParamIndex::LFO1Frac, {}, ParamIndex::LFO1Freq },
        { &A::wahOutBox, "wahOutBox", BoxKind::outDestination, ParamIndex::Wah_OutDest, menuItems (sOutDestNames[wahEffect]) },
        { &A::chorusOutBox, "chorusOutBox", BoxKind::outDestination, ParamIndex::Chorus_OutDest,
          menuItems (sOutDestNames[chorusEffect]) },
        { &A::phaserOutBox, "phaserOutBox", BoxKind::outDestination, ParamIndex::Phaser_OutDest,
          menuItems (sOutDestNames[phaserEffect]) },
        { &A::mod2DestBox, "mod2DestBox", BoxKind::parameter, ParamIndex::Mod2Dest, menuItems (sModDestNames[1]) },
        { &A::lfo2FracBox, "lfo2FracBox", BoxKind::beatFraction, ParamIndex::LFO2Frac, {}, ParamIndex::LFO2Freq },
    };
    return rows;
}

const std::vector<AdvancedPanel1::ToggleRow>& AdvancedPanel1::toggleTable()
{
    using A = AdvancedPanel1;
    // The two MIDI rows name no parameter: their state lives in the MIDI control's settings, and
    // the kind tells update_UI and buttonClicked where to read and write it.
    static const std::vector<ToggleRow> rows {
        { &A::ccEnableToggle, "ccEnableToggle", "sat button", ToggleKind::ccReceive },
        { &A::trueStereoToggle, "trueStereoToggle", "sat button", ToggleKind::parameter, ParamIndex::TrueStereo },
        { &A::dawMidiToggle, "dawMidiToggle", "new toggle button", ToggleKind::dawMidi },
        { &A::biasedTremToggle, "biasedTremToggle", "sat button", ToggleKind::parameter, ParamIndex::Trem_ThreshInv },
    };
    return rows;
}

const std::vector<AdvancedPanel1::LedRow>& AdvancedPanel1::ledTable()
{
    using A = AdvancedPanel1;
    // The two LFO LEDs are also reached through slotTable, which gives them a blink countdown. The
    // clip LED has none and is set directly on each timer tick.
    static const std::vector<LedRow> rows {
        { &A::lfo1Led, "lfo1Led", BlinkingLed::cyan },
        { &A::clipLed, "clipLed", BlinkingLed::red },
        { &A::lfo2Led, "lfo2Led", BlinkingLed::amber },
    };
    return rows;
}

const std::vector<AdvancedPanel1::LabelRow>& AdvancedPanel1::labelTable()
{
    using A = AdvancedPanel1;
    using J = juce::Justification;
    // A row names a member only where later code needs the label: the version text is replaced in
    // the constructor, and the pan and stereo captions are greyed with their knobs. A nullptr row
    // is kept alive in captions and found again by its ID.
    static const std::vector<LabelRow> rows {
        { &A::versionLabel, "versionLabel", "version 0.1", 11, J::centredRight },
        { nullptr, "madeWithLabel", "made with Juce", 11, J::centredRight },
        { nullptr, "progChangeModeLabel", "MIDI PROGRAM CHANGE MODE", 14, J::centredLeft },
        { nullptr, "midiChannelLabel", "MIDI CHANNEL", 14, J::centredLeft },
        { nullptr, "outGainLabel", "OUT GAIN", 12, J::centred },
        { nullptr, "ccEnableLabel", "CC ENABLE", 14, J::centredLeft },
        { nullptr, "mod1DestLabel", "DESTINATION", 16, J::centredLeft },
        { &A::wahPanLabel, "wahPanLabel", "PAN", 12, J::centred },
        { nullptr, "wahTitleLabel", "WAH", 16, J::centred },
        { nullptr, "chorusTitleLabel", "CHORUS", 16, J::centred },
        { nullptr, "phaserTitleLabel", "PHASER", 16, J::centred },
        { nullptr, "tremTitleLabel", "TREMOLO", 16, J::centred },
        { nullptr, "mod1DepthLabel", "DEPTH", 16, J::centredRight },
        { nullptr, "mixLabel", "MIX", 16, J::centred },
        { nullptr, "outToLabel", "OUT TO", 16, J::centred },
        { &A::trueStereoLabel, "trueStereoLabel", "TRUE STEREO", 14, J::centred },
        { nullptr, "lfo1Label", "LFO1", 16, J::centredRight },
        { nullptr, "dawMidiLabel", "DAW MIDI", 14, J::centredLeft },
        { nullptr, "slewRateLabel", "LFO SLEWRATE", 12, J::centred },
        { nullptr, "inGainLabel", "IN GAIN", 12, J::centred },
        { nullptr, "wahAttackLabel", "WAH ATK", 12, J::centredRight },
        { nullptr, "wahReleaseLabel", "WAH REL", 12, J::centredRight },
        { nullptr, "tremThreshLabel", "TREM THR", 12, J::centredRight },
        { nullptr, "biasedTremLabel", "BIASED TREMOLO : softer = more", 12, J::centredLeft },
        { &A::chorusPanLabel, "chorusPanLabel", "PAN", 12, J::centred },
        { &A::phaserPanLabel, "phaserPanLabel", "PAN", 12, J::centred },
        { &A::tremPanLabel, "tremPanLabel", "PAN", 12, J::centred },
        { &A::wahStereoLabel, "wahStereoLabel", "STEREO", 12, J::centred },
        { &A::chorusStereoLabel, "chorusStereoLabel", "STEREO", 12, J::centred },
        { &A::phaserStereoLabel, "phaserStereoLabel", "STEREO", 12, J::centred },
        { &A::tremStereoLabel, "tremStereoLabel", "STEREO", 12, J::centred },
        { nullptr, "tremThreshUnitLabel", "dB", 14, J::centredRight },
        { nullptr, "wahReleaseUnitLabel", "ms", 14, J::centredRight },
        { nullptr, "wahAttackUnitLabel", "ms", 14, J::centredRight },
        { nullptr, "inGainUnitLabel", "dB", 14, J::centredRight },
        { nullptr, "mod1SlewLabel", "SLEWRATE", 14, J::centredRight },
        { nullptr, "mod2DestLabel", "DESTINATION", 16, J::centredLeft },
        { nullptr, "mod2DepthLabel", "DEPTH", 16, J::centredRight },
        { nullptr, "lfo2Label", "LFO2", 16, J::centredRight },
        { nullptr, "mod2SlewLabel", "SLEWRATE", 14, J::centredRight },
        { nullptr, "mod1DepthUnitLabel", "%", 14, J::centredRight },
        { nullptr, "mod2DepthUnitLabel", "%", 14, J::centredRight },
    };
    return rows;
}

const std::vector<AdvancedPanel1::SlotRow>& AdvancedPanel1::slotTable()
{
    using A = AdvancedPanel1;
    using Q = QuillfenAudioProcessor;
    // Ties together what belongs to one modulation slot, so that the callbacks and the timer can
    // treat both slots in one loop. The last entry points at the processor's own source code for
    // the slot, which is read apart from the source parameter.
    static const std::vector<SlotRow> rows {
        { &A::lfo1RateSlider, &A::lfo1Led, &A::lfo1BlinkCountdown, &A::mod1WaveButton, &A::mod1WaveSlider,
          "mod1WaveButton", "mod1WaveSlider", ParamIndex::LFO1Freq, ParamIndex::LFO1Frac, ParamIndex::Mod1Source, &Q::mod1Source },
        { &A::lfo2RateSlider, &A::lfo2Led, &A::lfo2BlinkCountdown, &A::mod2WaveButton, &A::mod2WaveSlider,
          "mod2WaveButton", "mod2WaveSlider", ParamIndex::LFO2Freq, ParamIndex::LFO2Frac, ParamIndex::Mod2Source, &Q::mod2Source },
    };
    return rows;
}

//==============================================================================
AdvancedPanel1::AdvancedPanel1 (QuillfenAudioProcessor& p)
    : processor (p), resyncs (p.resyncCount), outputClips (p.outputClipCount)
{
    // Must run before the strips are filled and before update_UI, since both take their pictures
    // from this array.
    for (std::size_t i = 0; i < sAllWaveforms.size(); ++i)
        waveformIcons[i] = EditorAssets::waveformIcon (sAllWaveforms[i]);

    // Everything below reaches through the control pointers or looks children up by ID, so the
    // controls have to exist first.
    createControls();

    // Adds the pictures in the order of sModLFO_UI_TYPES, each with its source code as the id. A
    // code in that list without an entry in sModSourcePictures makes at() throw here, so a new
    // waveform needs both.
    for (const auto& slot : slotTable())
        for (const int type : sModLFO_UI_TYPES)
            (this->*slot.strip)->addImage (waveformIcons[(std::size_t) sModSourcePictures.at (type)], type);

    // Sizing calls resized at once, while labelFontHeights is still empty, so no font is touched
    // yet. The loop below then records the natural height of each label. A row's ID must belong to
    // a label child, because scaleFonts uses the recorded pointer without a test.
    setSize ((int) naturalWidth, (int) naturalHeight);
    for (const auto& row : labelTable())
        labelFontHeights[dynamic_cast<juce::Label*> (findChildWithID (row.id))] = row.height;

    // Replaces the placeholder text of the table. The date and time are those at which this source
    // file was compiled, so they do not change when only other files are rebuilt.
    versionLabel->setText (juce::String ("version ") + JucePlugin_VersionString + " - " + __DATE__ + " - " + __TIME__,
                           juce::dontSendNotification);

    // Shows the stored values before the first timer tick.
    update_UI();
    startTimer (timerIntervalMs);
}

AdvancedPanel1::~AdvancedPanel1() = default;

// Creation order is stacking order: captions at the bottom, the waveform strips over the
// controls they open above.
void AdvancedPanel1::createControls()
{
    // The ID is what placeChildren and findChildWithID go by. The parent only refers to the child
    // here; ownership stays with the unique_ptr that holds it.
    const auto add = [this] (juce::Component& child, const char* id) {
        child.setComponentID (id);
        addAndMakeVisible (child);
    };

    for (const auto& row : labelTable())
    {
        auto label = std::make_unique<juce::Label> ("new label", row.text);
        label->setFont (juce::Font (row.height, juce::Font::plain).withTypefaceStyle ("Regular"));
        label->setJustificationType (row.justification);
        label->setEditable (false);
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        label->setInterceptsMouseClicks (false, false);
        // Has to come before the move below, which leaves the local pointer empty. The label
        // itself stays at the same address, so the parent's reference to it remains good. The line
        // after picks the owner: the row's member, or a new entry of captions, which is appended
        // only for rows without a member.
        add (*label, row.id);
        (row.member != nullptr ? this->*row.member : captions.emplace_back()) = std::move (label);
    }

    for (const auto& row : knobTable())
    {
        // A reference to the member pointer, so that the assignment below fills the member itself.
        auto& knob = this->*row.knob;
        knob = std::make_unique<juce::Slider> (row.name);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, row.textBoxHeight);
        knob->setRange (row.minimum, row.maximum, row.step);
        // A skew below 1 gives low values more of the travel. With 0.3 over 0 to 40, the middle of
        // the turn is 40 * 0.5^(1/0.3), about 4. The tremolo threshold's 1.5 over -100 to 0 does
        // the reverse and puts about -37 in the middle.
        knob->setSkewFactor (row.skew);
        if (row.doubleClick)
            knob->setDoubleClickReturnValue (true, *row.doubleClick);
        knob->addListener (this);
        add (*knob, row.id);
    }

    for (const auto& row : toggleTable())
    {
        auto& toggle = this->*row.toggle;
        toggle = std::make_unique<juce::ToggleButton> (row.name);
        toggle->addListener (this);
        add (*toggle, row.id);
    }

    for (const auto& row : boxTable())
    {
        // The two MIDI boxes are plain combo boxes with a prompt for an empty selection. The boxes
        // tied to parameters use ComboBox_IgnoreKeys.
        const bool midi = row.kind == BoxKind::progChangeMode || row.kind == BoxKind::midiChannel;
        auto& box = this->*row.box;
        if (midi)
            box = std::make_unique<juce::ComboBox>();
        else
            box = std::make_unique<ComboBox_IgnoreKeys> (row.box == &AdvancedPanel1::mod1DestBox ? "mixmode combo" : "");
        box->setEditableText (false);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setTextWhenNoChoicesAvailable ("(no choices)");
        if (midi)
            box->setTextWhenNothingSelected ("Type");
        if (row.kind == BoxKind::midiChannel)
        {
            // "All" takes id 1 and channel n takes id n + 1, so the stored channel is the id minus
            // 2: -1 for "All", 0 for channel 1 and 15 for channel 16. update_UI and
            // comboBoxChanged rely on the same offset.
            box->addItem ("All", 1);
            for (int channel = 1; channel <= 16; ++channel)
                box->addItem (juce::String (channel), channel + 1);
        }
        if (row.kind == BoxKind::beatFraction)
        {
            // The free rate stands for fraction number 0 and so gets id 1. The numbers in
            // sBeatFractionNames must not include 0, or two items would share that id.
            box->addItem (sFreeRateName, 1);
            for (const auto& [number, name] : sBeatFractionNames)
                box->addItem (name, number + 1);
        }
        for (const auto& [text, id] : row.items)
            box->addItem (text, id);
        box->addListener (this);
        add (*box, row.id);
    }

    for (const auto& slot : slotTable())
    {
        // The button has no picture yet; update_dependant_UI gives it the one for the slot's
        // current source.
        auto& button = this->*slot.waveButton;
        button = std::make_unique<juce::ImageButton> ("new button");
        button->addListener (this);
        add (*button, slot.buttonId);
    }

    for (const auto& row : ledTable())
    {
        auto& led = this->*row.led;
        led = std::make_unique<BlinkingLed>();
        led->setName ("new component");
        led->setLedColor (row.colour);
        led->setInterceptsMouseClicks (false, false); // indicators only
        add (*led, row.id);
    }

    // Added after the other controls so that an open strip covers them and receives the mouse
    // first.
    for (const auto& slot : slotTable())
    {
        auto& strip = this->*slot.strip;
        strip = std::make_unique<ImgSlider> ("img_slider");
        strip->setSliderStyle (juce::Slider::LinearHorizontal);
        strip->addListener (this);
        add (*strip, slot.stripId);
        // Must follow add, which makes its child visible. buttonClicked opens the strip and
        // sliderDragEnded closes it again.
        strip->setVisible (false);
    }
}

//==============================================================================
float AdvancedPanel1::value (int param) const
{
    // The value is in the units the controls show, not scaled to 0..1: update_UI hands it to a
    // knob with a range such as -30 to 30 as it is, and setParameter takes a knob's value back the
    // same way.
    return processor.getParameterValue (param);
}

void AdvancedPanel1::setParameter (int param, float v)
{
    processor.setParameterValue (param, v, 0);
}

const AdvancedPanel1::KnobRow* AdvancedPanel1::findKnob (const juce::Slider* slider) const
{
    // Finds the row by the slider's address and gives nullptr for a waveform strip, which is not
    // in this table. The returned row stays valid, as the table is a static that is never changed
    // after it is built.
    for (const auto& row : knobTable())
        if ((this->*row.knob).get() == slider)
            return &row;
    return nullptr;
}

const AdvancedPanel1::SlotRow* AdvancedPanel1::findStrip (const juce::Slider* slider) const
{
    // Knobs and strips share the same listener callbacks, so a callback uses this to tell them
    // apart; nullptr means the slider is not a strip.
    for (const auto& slot : slotTable())
        if ((this->*slot.strip).get() == slider)
            return &slot;
    return nullptr;
}

//==============================================================================
void AdvancedPanel1::update_UI()
{
    // Read once, so that the two MIDI boxes and the two MIDI toggles below show the same set of
    // settings.
    const auto midi = processor.getMidiControl().getSettings();
    // Channel -1 selects id 1, "All", and channel 0 selects id 2, which reads "1".
    midiChannelBox->setSelectedId (midi.channel + 2, juce::dontSendNotification);
    progChangeModeBox->setSelectedId (midi.progChangeMode + 1, juce::dontSendNotification);

    // Without dontSendNotification a refresh would come back as a user's change. Setting a rate
    // knob would then call setLFOFreq and free an LFO that follows a beat fraction, and that path
    // calls update_UI again.
    for (const auto& row : knobTable())
        (this->*row.knob)->setValue (value (row.param), juce::dontSendNotification);

    for (const auto& row : boxTable())
    {
        // Fraction number 0, the free rate, selects id 1. The other parameter boxes use the same
        // offset on a rounded value; the MIDI boxes are already set above.
        if (row.kind == BoxKind::beatFraction)
            (this->*row.box)->setSelectedId ((int) value (row.param) + 1, juce::dontSendNotification);
        else if (row.param >= 0)
            (this->*row.box)->setSelectedId (rounded (row.param) + 1, juce::dontSendNotification);
    }

    for (const auto& row : toggleTable())
    {
        // Two kinds read the MIDI settings, the remaining kind a parameter.
        const bool on = row.kind == ToggleKind::ccReceive ? midi.ccReceiveMode != 0
                      : row.kind == ToggleKind::dawMidi   ? midi.receiveFromDAW != 0
                                                          : isSwitchOn (value (row.param));
        (this->*row.toggle)->setToggleState (on, juce::dontSendNotification);
    }

    update_dependant_UI (0);
}

// Refreshes what depends on other settings: waveform pictures, greyed controls and the direction
// of the threshold knob. A caller that passes a non-zero argument gets the refresh without the
// onDependantsChanged callback, so a parent can use it while answering that callback and not start
// a loop.
void AdvancedPanel1::update_dependant_UI (int calledByParent)
{
    for (const auto& slot : slotTable())
    {
        // The sidechain, noise and MIDI sources have no place in the strip: the last pick stays shown.
        const int code = (processor.*slot.sourceCode).load();
        // Codes 0 to 5 and 7 go on. For 6 and anything above 7 just this slot is skipped, and its
        // button and strip keep what they showed.
        if (code >= 6 && code != 7)
            continue;
        // The parameter holds the source code in its whole part and a position within that
        // waveform in its fraction. For 3.5 the cast gives 3, the rising saw, for the button,
        // while the strip receives the full 3.5.
        const float x = value (slot.sourceParam);
        if (const auto found = sModSourcePictures.find ((int) x); found != sModSourcePictures.end())
        {
            // The first false keeps the bounds the button got from the placement table instead of
            // taking the picture's size. With no images for hover and press, the button shows the
            // normal one there too.
            const auto picture = waveformIcons[(std::size_t) found->second];
            (this->*slot.waveButton)->setImages (false, true, true, picture, 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
        }
        (this->*slot.strip)->showStoredValue (x);
    }

    // The stereo spread needs more than one output channel and the true stereo switch, so on a
    // mono output these knobs and captions are grey whatever the switch says.
    const int channels = processor.getMainBusNumOutputChannels();
    const bool stereo = channels > 1 && isSwitchOn (value (ParamIndex::TrueStereo));
    for (juce::Component* c : { (juce::Component*) wahStereoSlider.get(), (juce::Component*) chorusStereoSlider.get(),
                                (juce::Component*) phaserStereoSlider.get(), (juce::Component*) tremStereoSlider.get(),
                                (juce::Component*) trueStereoLabel.get(), (juce::Component*) wahStereoLabel.get(),
                                (juce::Component*) chorusStereoLabel.get(), (juce::Component*) phaserStereoLabel.get(),
                                (juce::Component*) tremStereoLabel.get() })
        c->setEnabled (stereo);

    // Pans act on a stereo output, and only on an effect that goes to the mix itself.
    const bool twoChannels = channels == 2;
    // Destination 0 is the mix. An effect routed into another one loses its pan here, and
    // comboBoxChanged refreshes this state when the routing changes.
    for (const auto& [pan, dest] : { std::pair { wahPanSlider.get(), ParamIndex::Wah_OutDest },
                                     std::pair { chorusPanSlider.get(), ParamIndex::Chorus_OutDest },
                                     std::pair { phaserPanSlider.get(), ParamIndex::Phaser_OutDest } })
        pan->setEnabled (twoChannels && rounded (dest) == 0);
    // The tremolo has no destination box, so its pan depends on the channel count alone.
    tremPanSlider->setEnabled (twoChannels);
    for (auto* label : { wahPanLabel.get(), chorusPanLabel.get(), phaserPanLabel.get(), tremPanLabel.get() })
        label->setEnabled (twoChannels);

    // A biased tremolo counts its threshold from the other end.
    tremThreshSlider->setName (isSwitchOn (value (ParamIndex::Trem_ThreshInv)) ? "normal_slider" : "right_is_zero_slider");
    // Changing a component's name does not redraw it, so the knob has to be repainted to show the
    // new direction.
    tremThreshSlider->repaint();

    if (calledByParent == 0 && onDependantsChanged)
        onDependantsChanged();
}

//==============================================================================
void AdvancedPanel1::comboBoxChanged (juce::ComboBox* box)
{
    // Undoes the offset of the menu ids: the third item has id 3 and stores 2.
    const int id = box->getSelectedId();
    const int v = id - 1;
    auto& midi = processor.getMidiControl();

    for (const auto& row : boxTable())
    {
        if (box != (this->*row.box).get())
            continue;
        switch (row.kind)
        {
            case BoxKind::progChangeMode: midi.setMidiProgChangeMode (v); break;
            case BoxKind::midiChannel:
                // Accepts ids 1 to 17, which become channels -1 to 15; an empty selection, id 0,
                // changes nothing.
                if (id >= 1 && id < 18)
                    midi.setMidiChannel (id - 2);
                break;
            case BoxKind::parameter: setParameter (row.param, (float) v); break;
            case BoxKind::outDestination:
                setParameter (row.param, (float) v);
                // The destination decides whether the effect's pan is enabled, so that has to be
                // worked out again.
                update_dependant_UI (0);
                break;
            case BoxKind::beatFraction:
                // Hands over the fraction together with the rate parameter it governs. The full
                // refresh then reads the rate knob and the fraction box back from the processor.
                processor.setLFOBeatFracNr (row.param, v, row.rateParam);
                update_UI();
                break;
        }
        return;
    }
}

void AdvancedPanel1::sliderValueChanged (juce::Slider* slider)
{
    const auto v = (float) slider->getValue();
    // Keeps the largest single jump since sliderDragStarted reset it. Dragging a strip gives many
    // small steps and a click gives one large one, which is how sliderDragEnded tells them apart.
    largestSliderStep = std::max (largestSliderStep, std::abs (lastSliderValue - v));
    lastSliderValue = v;

    if (const auto* slot = findStrip (slider))
    {
        float fraction = 0.0f;
        // The strip returns the waveform's code and sets the fraction to the place within it: code
        // 4 with 0.25 is stored as 4.25, which update_dependant_UI takes apart again.
        const int id = (this->*slot->strip)->getID1 (fraction);
        setParameter (slot->sourceParam, (float) id + fraction);
        return;
    }

    const auto* row = findKnob (slider);
    if (row == nullptr)
        return;

    // Compares pointers to members, so a rate knob is recognised by its row and leads to its slot.
    // The other knobs yield end() and go on to the plain write below.
    const auto slot = std::find_if (slotTable().begin(), slotTable().end(),
                                    [row] (const SlotRow& s) { return s.rateKnob == row->knob; });
    if (slot != slotTable().end())
    {
        processor.setLFOFreq (slot->fractionParam, v, slot->rateParam); // a turned rate is free
        // The LED starts afresh at the new rate instead of finishing an interval set for the old
        // one, which at a rate of 0 is 500000 ms.
        this->*slot->blinkCountdown = 0;
        // The fraction box has to follow as well, since turning the knob has changed the fraction
        // parameter's state too.
        update_UI();
        return;
    }

    setParameter (row->param, v);
    if (row->pair)
    {
        // Arms the other value of the pair: at 50 the next double-click goes to 100, and at 100
        // back to 50. Values in between leave the last choice alone. Both sides are compared as
        // float because v has already been narrowed from the slider's double.
        const auto [a, b] = *row->pair;
        if ((float) v == (float) a)
            slider->setDoubleClickReturnValue (true, b);
        else if ((float) v == (float) b)
            slider->setDoubleClickReturnValue (true, a);
    }
}

void AdvancedPanel1::sliderDragStarted (juce::Slider* slider)
{
    // Starts the measurement from the value before the drag; otherwise the first step would be
    // counted from wherever the last moved slider stood. Strips have no knob row, so no gesture is
    // begun for them.
    lastSliderValue = (float) slider->getValue();
    largestSliderStep = 0.0f;
    if (const auto* row = findKnob (slider))
        if (auto* parameter = hostParameter (processor, row->param))
            parameter->beginChangeGesture();
}

void AdvancedPanel1::sliderDragEnded (juce::Slider* slider)
{
    // Strips leave early, which matches sliderDragStarted: it began no gesture for them, so none
    // may be ended here.
    if (const auto* slot = findStrip (slider))
    {
        auto& strip = *(this->*slot->strip);
        const auto& ids = strip.getIds();
        const int n = (int) ids.size();
        // The strip's value runs over n equal cells. With seven cells 0.6 gives 4.2 and so index
        // 4, and the right edge, 1.0, would give 7, which min brings back to the last cell, 6. A
        // jump counts as a click there once it exceeds half a cell, about 0.071.
        const int index = std::min ((int) (strip.getValue() * n), n - 1);
        strip.setVisible (false);
        // A jump into a cell, as a click makes, picks the middle of that waveform.
        if (largestSliderStep > 0.5f / (float) n)
            setParameter (slot->sourceParam, (float) ids[(std::size_t) index] + 0.5f);
        return;
    }

    // Closes the gesture begun in sliderDragStarted; the host expects the two calls in pairs.
    if (const auto* row = findKnob (slider))
        if (auto* parameter = hostParameter (processor, row->param))
            parameter->endChangeGesture();
}

void AdvancedPanel1::buttonClicked (juce::Button* button)
{
    // For a toggle this is already the new state, as JUCE flips it before calling the listener.
    const bool on = button->getToggleState();

    for (const auto& slot : slotTable())
        if (button == (this->*slot.waveButton).get())
            return (this->*slot.strip)->setVisible (true);

    for (const auto& row : toggleTable())
    {
        if (button != (this->*row.toggle).get())
            continue;
        switch (row.kind)
        {
            case ToggleKind::ccReceive: processor.getMidiControl().setMidiCCReceiveMode (on ? 1 : 0); break;
            case ToggleKind::dawMidi:   processor.getMidiControl().setMidiReceiveFromDAW (on); break;
            case ToggleKind::parameter:
                // The refresh after this write is needed by both switches of this kind: true
                // stereo enables the spread knobs, and the biased tremolo turns the threshold knob
                // round.
                setParameter (row.param, on ? 1.0f : 0.0f);
                update_dependant_UI (0);
                break;
        }
        return;
    }
}

//==============================================================================
void AdvancedPanel1::timerCallback()
{
    // Both pages restart their LEDs with the LFOs.
    if (resyncs.moved())
        for (const auto& slot : slotTable())
        {
            // Clearing both countdowns and switching both LEDs off gives the two slots a common
            // starting point.
            this->*slot.blinkCountdown = 0;
            (this->*slot.led)->setLedState (BlinkingLed::ledOff);
        }

    for (const auto& slot : slotTable())
    {
        // Half a period in milliseconds: a rate of 2 gives 1000 / 2 * 0.5 = 250. A rate of 0
        // cannot be divided by and gets an interval of 500 seconds instead, so the LED practically
        // stands still.
        const float rate = value (slot.rateParam);
        (this->*slot.led)->blinkTick (this->*slot.blinkCountdown, rate > 0.0f ? 1000.0f / rate * 0.5f : 500000.0f,
                                      timerIntervalMs);
    }

    // Lit on a tick that finds the clip counter moved and put out on the next one that does not,
    // so continued clipping keeps it on.
    clipLed->setLedState (outputClips.moved() ? BlinkingLed::ledOn : BlinkingLed::ledOff);
}

//==============================================================================
void AdvancedPanel1::paint (juce::Graphics& g)
{
    // The lines below are given in natural page coordinates, and each axis has its own scale so
    // that they stay between the controls when the page is stretched. At twice the natural width
    // the line at 470 is drawn at 940; the stroke stays 2 wide.
    const float sx = (float) getWidth() / naturalWidth, sy = (float) getHeight() / naturalHeight;

    g.fillAll (juce::Colour (0xff2c2c30));
    g.setColour (juce::Colour (0x33ffffff));
    g.drawLine (485.0f * sx, 260.0f * sy, 680.0f * sx, 260.0f * sy, 2.0f); // above the biased tremolo
    g.drawLine (20.0f * sx, 190.0f * sy, 460.0f * sx, 190.0f * sy, 2.0f);  // modulation above, effects below
    g.drawLine (470.0f * sx, 20.0f * sy, 470.0f * sx, 460.0f * sy, 2.0f);  // the settings column
    g.drawLine (240.0f * sx, 20.0f * sy, 240.0f * sx, 180.0f * sy, 2.0f);  // between the two slots
}

void AdvancedPanel1::resized()
{
    const float width = (float) getWidth(), height = (float) getHeight();

    placeChildren (*this, sPlacements);

    // Fonts follow the tighter side: a page at full width but 0.8 of its natural height gets 0.8.
    // With neither side smaller, the factor passed on is 1.
    const float scale = std::min (width / naturalWidth, height / naturalHeight);
    scaleFonts (width < naturalWidth || height < naturalHeight ? scale : 1.0f);
}

// Labels shrink with a smaller page and never grow above their natural size.
void AdvancedPanel1::scaleFonts (float scale)
{
    for (const auto& [label, height] : labelFontHeights)
    {
        // Starts from the recorded natural height and not from the current font, so repeated
        // resizing adds up no error. A height of 16 at scale 0.75 gives 12.5.
        const float scaled = scale >= 1.0f ? height : height * scale + 0.5f;
        label->setFont (juce::Font (scaled, juce::Font::plain).withTypefaceStyle ("Regular"));
    }
}
