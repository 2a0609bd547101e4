/*
 * Drives the advanced page inside a real main page and checks both directions of its traffic:
 * control changes must reach the processor, the MIDI settings and the other page, and processor
 * values must show in the controls without being written back. Nothing waits for a message loop:
 * controls send their notifications synchronously, and the tests call the button, slider and timer
 * callbacks themselves. Values set directly on the processor show only after a refresh, so the
 * order of setting, refreshing and checking matters. The last tests cover layout, text fitting and
 * painting.
 */
#include "editor/PanelFixture.h"
#include "editor/QuillLNF.h"
#include "midi/MidiControl.h"
#include "params/ParameterTable.h"
#include "support/UserPreferences.h"

#include <regex>

namespace
{
// The advanced page as the main page hosts it, with its children found by component ID.
class AdvancedPanelTest : public PanelFixture
{
protected:
    // This reference is bound while the fixture is being constructed, before SetUp could run, so
    // the base class must have built `panel` by the end of its own construction.
    AdvancedPanel1& page = findPage();

    AdvancedPanel1& findPage()
    {
        for (auto* c : panel->getChildren())
            if (auto* found = dynamic_cast<AdvancedPanel1*> (c))
                return *found;
        throw std::runtime_error ("no advanced page");
    }

    template <typename Child = juce::Component>
    Child& control (const juce::String& id)
    {
        // The cast gives null both for an ID that does not exist and for a child of another type,
        // so either mistake ends in the exception below, with the ID in its message.
        auto* found = dynamic_cast<Child*> (page.findChildWithID (id));
        if (found == nullptr)
            throw std::runtime_error ("no child " + id.toStdString());
        return *found;
    }

    juce::Slider& knob (const juce::String& id) { return control<juce::Slider> (id); }
    juce::ComboBox& box (const juce::String& id) { return control<juce::ComboBox> (id); }
    juce::Button& button (const juce::String& id) { return control<juce::Button> (id); }

    // Stands in for a mouse click: the state is flipped silently first, because the page's handler
    // is then called directly and finds the button as a user's click would leave it. A second call
    // flips it back.
    void click (juce::Button& b)
    {
        b.setToggleState (! b.getToggleState(), juce::dontSendNotification); // what the click itself does
        page.buttonClicked (&b);
    }

    // Ticks of the page's timer until the LED changes, up to a limit (0: it did not).
    int ticksUntilChange (BlinkingLed& led, int limit)
    {
        const auto state = led.getLedState();
        for (int ticks = 1; ticks <= limit; ++ticks)
        {
            page.timerCallback();
            if (led.getLedState() != state)
                return ticks;
        }
        // Counting starts at 1, so 0 cannot be confused with a change on the first tick.
        return 0;
    }
};
} // namespace

TEST_F (AdvancedPanelTest, RefreshShowsEveryValueAndWritesNothingBack)
{
    // Each value differs from a round default where it can, so that a knob wired to the wrong
    // parameter shows a wrong number.
    struct Knob { const char* id; int param; float value; };
    const Knob knobs[] {
        { "slewRateSlider", ParamIndex::SlewRate, 12.3f }, { "mod1DepthSlider", ParamIndex::Mod1_Depth, 45.6f },
        { "lfo1RateSlider", ParamIndex::LFO1Freq, 2.5f }, { "wahPanSlider", ParamIndex::Wah_Pan_LR, -40.0f },
        { "chorusPanSlider", ParamIndex::Chorus_Pan_LR, 30.0f }, { "phaserPanSlider", ParamIndex::Phaser_Pan_LR, -12.5f },
        { "tremPanSlider", ParamIndex::Trem_Pan_LR, 77.7f }, { "inGainSlider", ParamIndex::InGain, -6.5f },
        { "outGainSlider", ParamIndex::OutGain, 3.2f }, { "tremStereoSlider", ParamIndex::Tremelo_StereoDelta, 21.0f },
        { "phaserStereoSlider", ParamIndex::Phaser_StereoDelta, 22.0f }, { "chorusStereoSlider", ParamIndex::Chorus_StereoDelta, 23.0f },
        { "wahStereoSlider", ParamIndex::Wah_StereoDelta, 24.0f }, { "wahAttackSlider", ParamIndex::Wah_EnvAtk, 5.5f },
        { "wahReleaseSlider", ParamIndex::Wah_EnvRelease, 250.0f }, { "tremThreshSlider", ParamIndex::Trem_Thresh, -42.0f },
        { "mod1SlewSlider", ParamIndex::Mod1LFO_SlewRate, 33.3f }, { "mod2DepthSlider", ParamIndex::Mod2_Depth, 66.6f },
        { "lfo2RateSlider", ParamIndex::LFO2Freq, 7.25f }, { "mod2SlewSlider", ParamIndex::Mod2LFO_SlewRate, 44.4f },
    };
    // Destinations are rounded, beat fractions cut to an integer.
    struct Box { const char* id; int param; float value; const char* text; };
    // The values count from 0 while the box items' IDs count from 1: the fraction 8 is the item
    // with ID 9, "1/4".
    const Box boxes[] {
        { "mod1DestBox", ParamIndex::Mod1Dest, 15.0f, "Wah Freq" }, { "mod2DestBox", ParamIndex::Mod2Dest, 8.0f, "Phaser Rate" },
        { "lfo1FracBox", ParamIndex::LFO1Frac, 8.0f, "1/4" }, { "lfo2FracBox", ParamIndex::LFO2Frac, 1.0f, "4 bars" },
        { "wahOutBox", ParamIndex::Wah_OutDest, 4.0f, "PHASER" }, { "chorusOutBox", ParamIndex::Chorus_OutDest, 3.0f, "TREMOLO" },
        { "phaserOutBox", ParamIndex::Phaser_OutDest, 0.0f, "MIX" },
    };
    for (const auto& k : knobs)
        processor->setParameterValue (k.param, k.value);
    for (const auto& b : boxes)
        processor->setParameterValue (b.param, b.value);
    // TrueStereo runs from 0 to 100, yet a value of 1 already counts as on, which the toggle check
    // below relies on.
    processor->setParameterValue (ParamIndex::TrueStereo, 1.0f);
    processor->setParameterValue (ParamIndex::Trem_ThreshInv, 0.0f);
    auto& midi = processor->getMidiControl();
    // Channels count from 0 in the settings and from 1 in the box, so 3 is shown as "4".
    midi.setMidiChannel (3);
    midi.setMidiProgChangeMode (2);
    midi.setMidiCCReceiveMode (1);
    midi.setMidiReceiveFromDAW (true);

    // The baseline is read back from the processor after all the writes, so it holds what was
    // really stored. It covers every parameter index, not just those with a control on this page.
    std::vector<float> values;
    for (int i = 0; i < kNumParameterIndices; ++i)
        values.push_back (processor->getParameterValue (i));
    // The writes above may have marked the preset as modified. Clearing the mark and noting the
    // request count here means that a change found later can only come from the refresh.
    processor->getPresetLibrary().clearModified();
    const int refreshes = processor->editorRefreshRequests;

    page.update_UI();

    for (const auto& k : knobs)
        EXPECT_NEAR (knob (k.id).getValue(), values[(size_t) k.param], 1e-3) << k.id;
    for (const auto& b : boxes)
        EXPECT_EQ (box (b.id).getText(), b.text) << b.id;
    EXPECT_EQ (box ("midiChannelBox").getText(), "4");
    EXPECT_EQ (box ("progChangeModeBox").getText(), "Name");
    for (const char* on : { "ccEnableToggle", "dawMidiToggle", "trueStereoToggle" })
        EXPECT_TRUE (button (on).getToggleState()) << on;
    EXPECT_FALSE (button ("biasedTremToggle").getToggleState());

    // The comparison is exact on purpose: a knob that rounded its value to its own step and sent
    // it back would pass the tolerance used for the knobs above, but not this check.
    for (int i = 0; i < kNumParameterIndices; ++i)
        EXPECT_EQ (processor->getParameterValue (i), values[(size_t) i]) << xgetParameterName (i);
    const auto settings = midi.getSettings();
    EXPECT_EQ (settings.channel, 3);
    EXPECT_EQ (settings.progChangeMode, 2);
    EXPECT_FALSE (processor->getPresetLibrary().isPresetModified());
    EXPECT_EQ (processor->editorRefreshRequests.load(), refreshes);
}

TEST_F (AdvancedPanelTest, MidiControlsChangeTheSettingsAndPreferences)
{
    box ("progChangeModeBox").setSelectedId (2, juce::sendNotificationSync); // "Index"
    // The item ID is the channel plus 2, because ID 1 stands for all channels, stored as -1. ID 17
    // is therefore channel 15, which the user sees as "16".
    box ("midiChannelBox").setSelectedId (17, juce::sendNotificationSync);   // "16"
    click (button ("ccEnableToggle"));
    click (button ("dawMidiToggle"));

    const auto settings = processor->getMidiControl().getSettings();
    EXPECT_EQ (settings.progChangeMode, 1);
    EXPECT_EQ (settings.channel, 15);
    EXPECT_EQ (settings.ccReceiveMode, 1);
    EXPECT_EQ (settings.receiveFromDAW, 1);
    // The choices must also be in the stored preferences, under their own keys, as soon as the
    // controls have notified the page.
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiProgChangeMode"), 1);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiChannel"), 15);
    EXPECT_EQ (UserPreferences::readInt ("kAppPrefMidiCCReceiveMode"), 1);

    box ("midiChannelBox").setSelectedId (1, juce::sendNotificationSync); // "All"
    EXPECT_EQ (processor->getMidiControl().getSettings().channel, -1);
}

TEST_F (AdvancedPanelTest, BeatFractionsLockTheRateAndTurningItFreesIt)
{
    struct Slot { const char* fracBox; const char* rateKnob; int fraction, rate; };
    for (const auto& s : { Slot { "lfo1FracBox", "lfo1RateSlider", ParamIndex::LFO1Frac, ParamIndex::LFO1Freq },
                           Slot { "lfo2FracBox", "lfo2RateSlider", ParamIndex::LFO2Frac, ParamIndex::LFO2Freq } })
    {
        // ID 9 stores the fraction 8, a quarter note. One cycle per beat makes the rate BPM / 60,
        // so 120 BPM would give 2 Hz.
        box (s.fracBox).setSelectedId (9, juce::sendNotificationSync);
        EXPECT_EQ (box (s.fracBox).getText(), "1/4");
        EXPECT_EQ (processor->getParameterValue (s.fraction), 8.0f) << s.fracBox;
        EXPECT_NEAR (processor->getParameterValue (s.rate), processor->getParameterValue (ParamIndex::BPM) / 60.0f, 1e-3f)
            << "a quarter note per cycle";
        EXPECT_NEAR (knob (s.rateKnob).getValue(), processor->getParameterValue (s.rate), 1e-3) << "shown at once";

        // The slot is still locked to the beat here, so turning the knob has to do three things at
        // once: store the new rate, set the fraction to 0 and show "Free" in the box.
        knob (s.rateKnob).setValue (3.0, juce::sendNotificationSync);
        EXPECT_EQ (processor->getParameterValue (s.fraction), 0.0f) << s.rateKnob;
        EXPECT_FLOAT_EQ (processor->getParameterValue (s.rate), 3.0f);
        EXPECT_EQ (box (s.fracBox).getText(), "Free");
    }
}

TEST_F (AdvancedPanelTest, DoubleClickTogglesBetweenTheKnobsPair)
{
    for (const char* id : { "mod1DepthSlider", "mod2DepthSlider", "wahStereoSlider", "tremStereoSlider" })
        knob (id).setValue (33, juce::sendNotificationSync); // away from the pair, so each case is a change

    // A knob standing on one value of its pair offers the other one as its double-click value. The
    // depths pair 100 with 50, the stereo knobs 50 with 0.
    struct Case { const char* id; double value, doubleClick; };
    for (const auto& c : { Case { "mod1DepthSlider", 100, 50 }, Case { "mod1DepthSlider", 50, 100 },
                           Case { "mod2DepthSlider", 50, 100 }, Case { "mod2DepthSlider", 100, 50 },
                           Case { "wahStereoSlider", 50, 0 }, Case { "wahStereoSlider", 0, 50 },
                           Case { "tremStereoSlider", 50, 0 } })
    {
        knob (c.id).setValue (c.value, juce::sendNotificationSync);
        EXPECT_TRUE (knob (c.id).isDoubleClickReturnEnabled()) << c.id;
        EXPECT_EQ (knob (c.id).getDoubleClickReturnValue(), c.doubleClick) << c.id << " at " << c.value;
    }

    // Double-clicks walk the pair; off the pair the double-click value stays.
    auto& depth = knob ("mod1DepthSlider");
    depth.setValue (50, juce::sendNotificationSync);
    // From 50 the double-click value is 100; setting that makes it 50, and setting 50 makes it 100
    // again. The loop ends on 100, so the value left for the check at 33 is 50.
    for (const double expected : { 100.0, 50.0, 100.0 })
    {
        depth.setValue (depth.getDoubleClickReturnValue(), juce::sendNotificationSync);
        EXPECT_EQ (processor->getParameterValue (ParamIndex::Mod1_Depth), (float) expected);
    }
    depth.setValue (33, juce::sendNotificationSync);
    EXPECT_EQ (depth.getDoubleClickReturnValue(), 50);
    EXPECT_EQ (knob ("slewRateSlider").getDoubleClickReturnValue(), 4) << "no pair: the start value";
}

TEST_F (AdvancedPanelTest, StereoAndPanControlsFollowTheOutputAndRouting)
{
    // `wahOutItem` is an item ID, one above the stored destination: 1 stores 0, the mix, and 4
    // stores 3, the tremolo. The four flags after it are the enabled states expected of the stereo
    // controls and of three pan knobs.
    struct Case { int outputs; bool trueStereo; int wahOutItem; bool stereo, wahPan, chorusPan, tremPan; };
    const Case cases[] {
        { 1, true, 1, false, false, false, false },  // mono: nothing, whatever TrueStereo says
        { 2, true, 1, true, true, true, true },
        { 2, true, 4, true, false, true, true },     // the wah goes into the tremolo
        { 2, false, 2, false, false, true, true },
        { 8, true, 1, true, false, false, false },   // pans only on a stereo output
    };
    // With chorus and phaser both sent to the mix, their routing cannot disable a pan knob, and
    // only the output count and the wah's destination vary between the cases.
    processor->setParameterValue (ParamIndex::Chorus_OutDest, 0.0f);
    processor->setParameterValue (ParamIndex::Phaser_OutDest, 0.0f);
    for (const auto& c : cases)
    {
        // The output count changes first and the page is refreshed for it, since the enabled
        // states depend on it. The parameters set by one case carry over into the next.
        prepare (c.outputs, c.outputs, 0);
        page.update_UI();
        // A click flips the state, so it is made only when the toggle differs from what the case
        // wants.
        if (button ("trueStereoToggle").getToggleState() != c.trueStereo)
            click (button ("trueStereoToggle"));
        box ("wahOutBox").setSelectedId (c.wahOutItem, juce::sendNotificationSync);

        const auto where = std::to_string (c.outputs) + " outputs, TrueStereo " + std::to_string (c.trueStereo)
                         + ", wah out item " + std::to_string (c.wahOutItem);
        for (const char* id : { "wahStereoSlider", "chorusStereoSlider", "phaserStereoSlider", "tremStereoSlider",
                                "trueStereoLabel", "wahStereoLabel", "tremStereoLabel" })
            EXPECT_EQ (control (id).isEnabled(), c.stereo) << id << " " << where;
        EXPECT_EQ (knob ("wahPanSlider").isEnabled(), c.wahPan) << where;
        EXPECT_EQ (knob ("chorusPanSlider").isEnabled(), c.chorusPan) << where;
        EXPECT_EQ (knob ("tremPanSlider").isEnabled(), c.tremPan) << where;
        // The pan labels follow the output count alone. With the wah sent to the tremolo on a
        // stereo output, its knob is disabled but its label is not.
        for (const char* id : { "wahPanLabel", "phaserPanLabel" })
            EXPECT_EQ (control (id).isEnabled(), c.outputs == 2) << id << " " << where;
        // The toggle itself stays usable on a mono output, although it has no effect on the other
        // controls there.
        EXPECT_TRUE (button ("trueStereoToggle").isEnabled());
    }
    // The last case chose item 1, which must have been stored as destination 0.
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Wah_OutDest), 0.0f);
}

TEST_F (AdvancedPanelTest, WaveformStripStoresTheClickedCellsMiddleOrTheDraggedPlace)
{
    auto& strip = control<ImgSlider> ("mod1WaveSlider");
    auto& waveButton = control<juce::ImageButton> ("mod1WaveButton");
    EXPECT_FALSE (strip.isVisible());
    page.buttonClicked (&waveButton);
    EXPECT_TRUE (strip.isVisible());

    // A click jumps into the third cell, the triangle (code 4): its middle is stored at mouse-up.
    page.sliderDragStarted (&strip);
    // The strip's 0 to 1 range is split into seven cells. 2.2 / 7 lies 0.2 into the cell with
    // index 2, so code 4 plus 0.2 is stored while the button is down, and 4.5 after it is
    // released.
    strip.setValue (2.2 / 7.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor->getParameterValue (ParamIndex::Mod1Source), 4.2f, 1e-3f);
    page.sliderDragEnded (&strip);
    EXPECT_FALSE (strip.isVisible());
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::Mod1Source), 4.5f);
    panel->update_UI();
    EXPECT_EQ (waveButton.getNormalImage(), EditorAssets::waveformIcon (EditorAssets::Waveform::triangle));

    // A slow drag inside the cell keeps the last id + fraction.
    page.sliderDragStarted (&strip);
    // Nine small steps move from 2.5 down to 2.1 inside the same cell. Unlike after the jump
    // above, the release must not snap to the middle, so about 4.1 remains.
    for (int step = 0; step <= 8; ++step)
        strip.setValue ((2.5 - 0.05 * step) / 7.0, juce::sendNotificationSync);
    page.sliderDragEnded (&strip);
    EXPECT_NEAR (processor->getParameterValue (ParamIndex::Mod1Source), 4.1f, 0.03f);

    // A stored random step (7) shows its picture and moves the strip to its cell; the
    // sidechain (8) keeps both as they were.
    set (ParamIndex::Mod1Source, 7.5f);
    EXPECT_EQ (waveButton.getNormalImage(), EditorAssets::waveformIcon (EditorAssets::Waveform::random));
    // Code 7 belongs to the cell with index 5, and 5.5 / 7 is the middle of that cell.
    EXPECT_NEAR (strip.getValue(), 5.5 / 7.0, 1e-6);
    set (ParamIndex::Mod1Source, 8.0f);
    EXPECT_EQ (waveButton.getNormalImage(), EditorAssets::waveformIcon (EditorAssets::Waveform::random));
    EXPECT_NEAR (strip.getValue(), 5.5 / 7.0, 1e-6);
}

TEST_F (AdvancedPanelTest, LfoLedsChangeOncePerHalfPeriod)
{
    auto& led = control<BlinkingLed> ("lfo1Led");
    set (ParamIndex::LFO1Freq, 1.0f);
    // How far the countdown has run at this point is unknown, so the first change is only used to
    // line up with the LED and its tick count is ignored.
    ticksUntilChange (led, 100); // in step from here
    EXPECT_EQ (ticksUntilChange (led, 100), 26) << "a countdown of 25, then the toggle";
    EXPECT_EQ (ticksUntilChange (led, 100), 26);

    // Turning the rate knob restarts the countdown; at 0 Hz it is 25000.
    knob ("lfo1RateSlider").setValue (0.0, juce::sendNotificationSync);
    // This tick takes in the restart. The 25001 ticks counted next are the new countdown of 25000
    // and the tick that toggles.
    page.timerCallback();
    EXPECT_EQ (ticksUntilChange (led, 30000), 25001);

    // A resync restarts both LEDs lit.
    processor->ResyncPhases();
    // One tick has to be enough, even though the first LED stands at 0 Hz with thousands of ticks
    // left in its countdown.
    page.timerCallback();
    EXPECT_EQ (led.getLedState(), BlinkingLed::ledOn);
    EXPECT_EQ (control<BlinkingLed> ("lfo2Led").getLedState(), BlinkingLed::ledOn);
}

TEST_F (AdvancedPanelTest, ClipLedShowsTheTickAfterClipping)
{
    auto& led = control<BlinkingLed> ("clipLed");
    // Three clips between two ticks give a single lit tick. The test does not reset the counter,
    // so the LED goes out on the next tick because the count has stopped moving.
    processor->outputClipCount += 3;
    page.timerCallback();
    EXPECT_EQ (led.getLedState(), BlinkingLed::ledOn);
    EXPECT_EQ (led.getImage(), EditorAssets::led (EditorAssets::LedColour::red, EditorAssets::LedState::lit));
    page.timerCallback();
    EXPECT_EQ (led.getLedState(), BlinkingLed::ledOff);
}

// The two pages' timers tick in turn, in either order: each page sees every clip and
// every resync, and a steady clip keeps the lights lit on both.
TEST_F (AdvancedPanelTest, BothPagesSeeEveryClipAndResyncWhicheverTicksFirst)
{
    const auto mainLed = [&] (const char* id) { return dynamic_cast<BlinkingLed&> (*panel->findChildWithID (id)).getLedState(); };
    // `happen` triggers the event and each function in `lit` reads one light that must answer it.
    // Events shown on both pages list a light from each.
    struct Event { const char* name; std::function<void()> happen; std::vector<std::function<bool()>> lit; };
    const Event events[] {
        { "output clip", [&] { ++processor->outputClipCount; },
          { [&] { return mainLed ("outputClipLed") == BlinkingLed::ledOn; },
            [&] { return control<BlinkingLed> ("clipLed").getLedState() == BlinkingLed::ledOn; } } },
        { "phaser clip", [&] { ++processor->phaserClipCount; }, { [&] { return mainLed ("phaserClipLed") == BlinkingLed::ledOn; } } },
        { "chorus clip", [&] { ++processor->chorusClipCount; }, { [&] { return mainLed ("chorusClipLed") == BlinkingLed::ledOn; } } },
        // A resync lights every rate LED at once, whatever its blinking did.
        { "resync", [&] { processor->ResyncPhases(); },
          { [&] { return mainLed ("phaserRateLed") == BlinkingLed::ledOn; },
            [&] { return control<BlinkingLed> ("lfo1Led").getLedState() == BlinkingLed::ledOn; } } },
    };
    set (ParamIndex::Phaser_Rate, 0.0f); // rate LEDs that stay dark until a resync
    set (ParamIndex::LFO1Freq, 0.0f);

    // Both tick orders are tried because the pages watch the same processor. If the page that
    // ticks first used an event up, the other one would miss it, and only one of the two orders
    // would reveal that.
    for (const bool mainFirst : { true, false })
        for (const auto& e : events)
            for (int round = 0; round < 3; ++round)
            {
                // Ticks without a new event put out the clip lights of the round before, so that
                // each round starts dark.
                for (int settle = 0; settle < 2; ++settle)
                {
                    panel->timerCallback();
                    page.timerCallback();
                }
                // Resync is left out because its lights do not go dark between rounds: at a rate
                // of 0 the countdown is far longer than the few settling ticks. The name is
                // compared as a string, since comparing the two pointers would not compare the
                // text.
                if (e.name != std::string ("resync"))
                    for (const auto& lit : e.lit)
                        EXPECT_FALSE (lit()) << e.name << " before it happened";
                e.happen();
                if (mainFirst)
                {
                    panel->timerCallback();
                    page.timerCallback();
                }
                else
                {
                    page.timerCallback();
                    panel->timerCallback();
                }
                for (size_t i = 0; i < e.lit.size(); ++i)
                    EXPECT_TRUE (e.lit[i]()) << e.name << ", light " << i << (mainFirst ? ", main page first" : ", advanced page first");
            }
}

TEST_F (AdvancedPanelTest, BiasedTremoloLightsTheThresholdArcFromTheOtherEnd)
{
    auto& threshold = knob ("tremThreshSlider");
    threshold.setValue (-70.0, juce::sendNotificationSync);
    // The name and value are read anew at each call, because the slider's name tells the
    // look-and-feel from which end the arc is lit, and the toggle changes that name.
    const auto dots = [&] { return QuillLNF::ringDots (threshold.getName(), (float) threshold.valueToProportionOfLength (threshold.getValue())); };
    using Dot = QuillLNF::Dot;

    // At -70 the threshold stands between its ends, so the first and last dots differ. Unbiased,
    // the arc is lit from the value up to the right end; biased, from the left end up to the
    // value.
    EXPECT_EQ (dots().front(), Dot::unlit);
    EXPECT_EQ (dots().back(), Dot::lit);
    click (button ("biasedTremToggle"));
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Trem_ThreshInv), 1.0f);
    EXPECT_EQ (threshold.getName(), "normal_slider");
    EXPECT_EQ (dots().front(), Dot::lit);
    EXPECT_EQ (dots().back(), Dot::unlit);
    // The name must also follow a change that arrives through the parameter instead of the toggle.
    set (ParamIndex::Trem_ThreshInv, 0.0f);
    EXPECT_EQ (threshold.getName(), "right_is_zero_slider");
}

// A host or an automation ramp may leave a switch anywhere between its ends: every
// switch lights exactly when its host text says "On", which is when the engine runs it.
TEST_F (AdvancedPanelTest, SwitchesLightWhereverTheHostLeavesThem)
{
    // The component is kept with each entry because the switches are spread over both pages and an
    // ID is looked up only among a page's own children.
    struct Switch { juce::Component& page; const char* id; int param; };
    const Switch switches[] {
        { *panel, "wahOnToggle", ParamIndex::Wah_On }, { *panel, "wahUpToggle", ParamIndex::Wah_UpDown },
        { *panel, "chorusOnToggle", ParamIndex::Chorus_On }, { *panel, "phaserOnToggle", ParamIndex::Phaser_On },
        { *panel, "phaserPhaseToggle", ParamIndex::Phaser_Phase }, { *panel, "tremOnToggle", ParamIndex::Trem_On },
        { *panel, "tremPhaseToggle", ParamIndex::Trem_PhaseInv }, { page, "biasedTremToggle", ParamIndex::Trem_ThreshInv },
        { page, "trueStereoToggle", ParamIndex::TrueStereo },
    };
    // The flag holds for parameters that run from 0 to 1. There the middle, 0.5, still counts as
    // off and 0.51 as on.
    struct HostValue { float normalised; bool onForZeroToOne; };
    const HostValue hostValues[] { { 0.0f, false }, { 0.3f, false }, { 0.5f, false }, { 0.51f, true },
                                   { 0.7f, true }, { 0.999f, true }, { 1.0f, true } };

    for (const auto& s : switches)
    {
        auto* parameter = processor->getParameters()[s.param];
        for (const auto& v : hostValues)
        {
            parameter->setValueNotifyingHost (v.normalised);
            panel->update_UI();
            page.update_UI();
            const auto& toggle = *dynamic_cast<juce::Button*> (s.page.findChildWithID (s.id));
            const bool textSaysOn = parameter->getText (v.normalised, 16) == "On";
            EXPECT_EQ (toggle.getToggleState(), textSaysOn) << s.id << " at " << v.normalised;
            // Three readings have to agree: the toggle on the page, the text the host displays,
            // and the test applied to the plain parameter value.
            EXPECT_EQ (textSaysOn, isSwitchOn (processor->getParameterValue (s.param))) << s.id << " at " << v.normalised;
            if (s.param != ParamIndex::TrueStereo) // its range is 0 to 100
                EXPECT_EQ (toggle.getToggleState(), v.onForZeroToOne) << s.id << " at " << v.normalised;
        }
    }
}

TEST_F (AdvancedPanelTest, ItsChangesReachTheMainPagesDependants)
{
    processor->setParameterValue (ParamIndex::Trem_Mode, 2.0f); // behind the pages' backs
    // The main page has not been refreshed since the mode changed, so its slider must still show
    // the old state. Without this check the one after the click would prove nothing.
    EXPECT_FALSE (panel->findChildWithID ("tremCrossoverSlider")->isEnabled());
    click (button ("trueStereoToggle"));
    // True stereo has no bearing on the crossover, so the slider can only be enabled because the
    // click made the main page read its parameters again.
    EXPECT_TRUE (panel->findChildWithID ("tremCrossoverSlider")->isEnabled());
}

TEST_F (AdvancedPanelTest, LayoutAndFontsFollowThePageSize)
{
    // Placed by the main page, then by its own table; labels shrink below 700 x 480 only.
    struct Case { int mainW, mainH; juce::Rectangle<int> page, box; float label16, label12, label11; };
    // The page's bounds follow the main page's size on each axis separately. At 1600 x 1000 the
    // width doubles from 700 to 1400, while the height becomes 485 × 1000 / 600 = 808.3, cut to
    // 808.
    for (const auto& c : { Case { 800, 600, { 45, 100, 700, 485 }, { 524, 303, 148, 27 }, 16.0f, 12.0f, 11.0f },
                           Case { 640, 480, { 36, 80, 560, 388 }, { 419, 242, 118, 22 }, 13.3f, 10.1f, 9.3f },
                           Case { 1600, 1000, { 90, 166, 1400, 808 }, { 1048, 505, 296, 45 }, 16.0f, 12.0f, 11.0f } })
    {
        panel->setSize (c.mainW, c.mainH);
        EXPECT_EQ (page.getBounds(), c.page) << c.mainW;
        EXPECT_EQ (box ("progChangeModeBox").getBounds(), c.box) << c.mainW;
        EXPECT_NEAR (control<juce::Label> ("wahTitleLabel").getFont().getHeight(), c.label16, 1e-3f) << c.mainW;
        EXPECT_NEAR (control<juce::Label> ("inGainLabel").getFont().getHeight(), c.label12, 1e-3f) << c.mainW;
        EXPECT_NEAR (control<juce::Label> ("versionLabel").getFont().getHeight(), c.label11, 1e-3f) << c.mainW;

        // No child may shrink to nothing or reach past the page's edge at these sizes, including
        // those without a row in the table.
        for (auto* child : page.getChildren())
            EXPECT_TRUE (! child->getBounds().isEmpty() && page.getLocalBounds().contains (child->getBounds()))
                << child->getComponentID() << " at " << c.mainW;
    }
}

namespace
{
// What a box's label draws for its text, as the look-and-feel lays it out: the text's
// characters, spaces left out, so that a text cut short (with an ellipsis) shows.
juce::String drawnText (juce::ComboBox& box)
{
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    // This text matches no menu item, so a box without a label fails the comparison with a
    // readable message.
    if (label == nullptr)
        return "(no label)";
    const auto font = box.getLookAndFeel().getLabelFont (*label);
    const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds()).toFloat();
    juce::GlyphArrangement glyphs;
    // The text is fitted into the label's area inside its border, on as many lines as the height
    // allows but at least one. It may be squeezed down to the label's minimum scale; beyond that
    // it is cut, and the cut shows in the characters collected below.
    glyphs.addFittedText (font, label->getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          label->getJustificationType(), juce::jmax (1, (int) (area.getHeight() / font.getHeight())),
                          label->getMinimumHorizontalScale());
    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (! glyphs.getGlyph (i).isWhitespace())
            drawn += juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    return drawn;
}
} // namespace

// Every item of every box on both pages is drawn whole, at the usual size and at the
// smallest page the layout keeps readable.
TEST_F (AdvancedPanelTest, EveryBoxDrawsEachOfItsItemsWhole)
{
    for (const auto& [width, height] : { std::pair { 800, 600 }, std::pair { 640, 480 } })
    {
        panel->setSize (width, height);
        std::vector<juce::ComboBox*> boxes;
        for (auto* parent : { static_cast<juce::Component*> (panel.get()), static_cast<juce::Component*> (&page) })
            for (auto* child : parent->getChildren())
                if (auto* b = dynamic_cast<juce::ComboBox*> (child))
                    boxes.push_back (b);
        // Without a minimum, a failed search for boxes would leave the loops empty and the test
        // would pass unchecked.
        ASSERT_GE (boxes.size(), 20u);

        // The iterator also descends into submenus, so nested items are covered. Separators and
        // the entries that merely open a submenu cannot be selected and are skipped.
        for (auto* b : boxes)
            for (juce::PopupMenu::MenuItemIterator items (*b->getRootMenu(), true); items.next();)
            {
                const auto& item = items.getItem();
                if (item.isSeparator || item.subMenu != nullptr)
                    continue;
                // Silent selection changes only the label's text; the processor and the other
                // controls stay as they are.
                b->setSelectedId (item.itemID, juce::dontSendNotification);
                // Spaces are removed here because the drawn text was collected without them.
                EXPECT_EQ (drawnText (*b), item.text.removeCharacters (" ")) << b->getComponentID() << " at " << width;
                // A text could also be made to fit by shrinking its font, so the height has a
                // lower limit as well.
                EXPECT_GE (dynamic_cast<juce::Label&> (*b->getChildComponent (0)).getFont().getHeight(), 8.0f)
                    << b->getComponentID() << " at " << width;
            }
    }
}

TEST_F (AdvancedPanelTest, PaintsItsBackgroundAndSeparatorsAndNamesItsVersion)
{
    juce::Image image (juce::Image::ARGB, 700, 480, true);
    juce::Graphics g (image);
    // The page gets the image's size before it paints, so the pixel positions below are page
    // coordinates. Calling paint directly draws the page without its children, and no control can
    // cover the lines.
    page.setSize (700, 480);
    page.paint (g);
    // The separators are white at alpha 0x33, a fifth, laid over the background: the red part goes
    // from 44 to about 44 + 211 / 5 = 86.
    const auto background = juce::Colour (0xff2c2c30), line = background.overlaidWith (juce::Colour (0x33ffffff));
    EXPECT_TRUE (closeTo (image.getPixelAt (600, 200), background));
    EXPECT_TRUE (closeTo (image.getPixelAt (470, 300), line)) << "the settings column";
    EXPECT_TRUE (closeTo (image.getPixelAt (100, 190), line)) << "under the modulation slots";
    EXPECT_TRUE (closeTo (image.getPixelAt (240, 100), line)) << "between the slots";
    EXPECT_TRUE (closeTo (image.getPixelAt (600, 260), line)) << "above the biased tremolo";

    // The build's version, date and time, as in "version 1.4.4 - Oct 21 2023 - 12:07:12".
    const auto version = control<juce::Label> ("versionLabel").getText().toStdString();
    // The version macro is a string literal and joins the pattern around it. The day may start
    // with a space, because a build date pads days below 10 that way.
    EXPECT_TRUE (std::regex_match (version, std::regex ("version " JucePlugin_VersionString
                                                        " - [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} - [0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << version;
}
