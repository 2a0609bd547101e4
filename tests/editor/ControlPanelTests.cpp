/*
 * Drives the panel in both directions: values set in the processor must show in the controls, and
 * changes to the controls must reach the processor. Knobs and boxes are changed with synchronous
 * notifications, so their effects can be checked on the next line. Button clicks are imitated by
 * setting the toggle state silently and then calling buttonClicked. LEDs advance by direct calls
 * to timerCallback, so the tests count ticks and do not wait for real time.
 */
#include "editor/PanelFixture.h"
#include "params/ParameterTable.h"

TEST_F (PanelFixture, RefreshShowsEveryValueAndWritesNothingBack)
{
    struct Knob { const char* id; int param; float value; };
    // The last row relies on the boxes below: wahEnvSlider shows Wah_EnvThresh because Wah_Src is
    // set to 2, the source whose knob runs from -80 to 0. With a SENS source the knob's range is 0
    // to 1 and -33.3 could not be shown.
    const Knob knobs[] {
        { "wahLevelSlider", ParamIndex::Wah_Am, 33.3f }, { "wahFreqSlider", ParamIndex::Wah_Freq, 1234.5f },
        { "wahRateSlider", ParamIndex::Wah_Lfo_Rate, 2.5f }, { "wahDepthSlider", ParamIndex::Wah_LFO_Depth, 44.4f },
        { "wahQSlider", ParamIndex::Wah_Reson, 3.21f }, { "chorusLevelSlider", ParamIndex::Chorus_Am, 55.5f },
        { "chorusTimeSlider", ParamIndex::Chorus_Time, 12.34f }, { "chorusRateSlider", ParamIndex::Chorus_Rate, 7.5f },
        { "chorusDepthSlider", ParamIndex::Chorus_Depth, 66.6f }, { "chorusFeedbackSlider", ParamIndex::Chorus_FeedbackAm, 11.1f },
        { "chorusSatSlider", ParamIndex::Chorus_Sat, 22.2f }, { "chorusLpSlider", ParamIndex::Chorus_LP, 8000.0f },
        { "chorusHpSlider", ParamIndex::Chorus_HP, 150.0f }, { "phaserLevelSlider", ParamIndex::Phaser_Am, 77.7f },
        { "phaserFeedbackSlider", ParamIndex::Phaser_FeedbackAm, 12.3f }, { "phaserRateSlider", ParamIndex::Phaser_Rate, 1.25f },
        { "phaserQRateSlider", ParamIndex::Phaser_Q_Rate, 0.75f }, { "tremLevelSlider", ParamIndex::Trem_Am, 88.8f },
        { "tremRateSlider", ParamIndex::Trem_Rate, 4.5f }, { "tremDepthSlider", ParamIndex::Trem_Depth, 45.6f },
        { "tremCrossoverSlider", ParamIndex::Trem_HarmFreq, 700.0f }, { "bpmSlider", ParamIndex::BPM, 97.5f },
        { "dryWetSlider", ParamIndex::DryWet, 65.4f }, { "wahEnvSlider", ParamIndex::Wah_EnvThresh, -33.3f },
    };
    struct Box { const char* id; int param; float value; int selectedId; };
    // A ComboBox uses id 0 for no selection, so most items have the id value + 1: range 2 is item
    // 3. The poles box differs, as its ids are the values themselves. The beat boxes stay at
    // fraction 0, the free setting, so that the rates set above are not tied to the tempo.
    const Box boxes[] {
        { "phaserPolesBox", ParamIndex::Phaser_NrPoles, 5.0f, 5 }, { "phaserRangeBox", ParamIndex::Phaser_FreqRange, 2.0f, 3 },
        { "phaserModeBox", ParamIndex::PhaserMode, 3.0f, 4 }, { "wahFlavorBox", ParamIndex::Wah_Mode, 1.0f, 2 },
        { "tremModeBox", ParamIndex::Trem_Mode, 1.0f, 2 }, { "wahSourceBox", ParamIndex::Wah_Src, 2.0f, 3 },
        { "phaserBeatBox", ParamIndex::Phaser_LFOFrac, 0.0f, 1 }, { "chorusBeatBox", ParamIndex::Chorus_LFOFrac, 0.0f, 1 },
    };
    struct Toggle { const char* id; int param; };
    const Toggle toggles[] {
        { "wahOnToggle", ParamIndex::Wah_On }, { "wahUpToggle", ParamIndex::Wah_UpDown }, { "chorusOnToggle", ParamIndex::Chorus_On },
        { "phaserOnToggle", ParamIndex::Phaser_On }, { "phaserPhaseToggle", ParamIndex::Phaser_Phase },
        { "tremOnToggle", ParamIndex::Trem_On }, { "tremPhaseToggle", ParamIndex::Trem_PhaseInv },
    };

    for (const auto& k : knobs)
        processor->setParameterValue (k.param, k.value);
    for (const auto& b : boxes)
        processor->setParameterValue (b.param, b.value);
    // Off and on alternate, so two neighbouring toggles mixed up with each other would both fail.
    for (size_t i = 0; i < std::size (toggles); ++i)
        processor->setParameterValue (toggles[i].param, (float) (i % 2));
    processor->BPM_From_DAW_Control = 0;

    // The snapshot is taken after all the writes and covers every index, so it also catches a
    // refresh that touches a parameter missing from the tables.
    std::vector<float> values;
    for (int i = 0; i < kNumParameterIndices; ++i)
        values.push_back (processor->getParameterValue (i));
    // The modified mark is cleared and the request count saved just before the refresh, so
    // whatever is found afterwards comes from the refresh and not from the setup.
    processor->getPresetLibrary().clearModified();
    const int refreshes = processor->editorRefreshRequests;

    panel->update_UI();

    for (const auto& k : knobs)
        EXPECT_NEAR (knob (k.id).getValue(), values[(size_t) k.param], 1e-3) << k.id;
    for (const auto& b : boxes)
        EXPECT_EQ (child<juce::ComboBox> (b.id).getSelectedId(), b.selectedId) << b.id;
    for (size_t i = 0; i < std::size (toggles); ++i)
        EXPECT_EQ (child<juce::Button> (toggles[i].id).getToggleState(), i % 2 == 1) << toggles[i].id;
    EXPECT_FALSE (child<juce::Button> ("dawButton").getToggleState());

    // The comparison is exact on purpose: a knob that wrote back its own slightly rounded value
    // would pass the 1e-3 check above but fail here.
    for (int i = 0; i < kNumParameterIndices; ++i)
        EXPECT_EQ (processor->getParameterValue (i), values[(size_t) i]) << xgetParameterName (i);
    EXPECT_FALSE (processor->getPresetLibrary().isPresetModified());
    // A refresh that asked for another refresh would keep the editor updating itself without end.
    EXPECT_EQ (processor->editorRefreshRequests.load(), refreshes);
}

// Each pair is tried from both ends, since the value a double-click returns to is swapped whenever
// the knob lands on one of them: chorus depth at 5 offers 20, and at 20 offers 5.
TEST_F (PanelFixture, DoubleClickTogglesBetweenTheKnobsPair)
{
    struct Case { const char* id; double value, doubleClick; };
    for (const auto& c : { Case { "chorusDepthSlider", 5, 20 }, Case { "chorusDepthSlider", 20, 5 },
                           Case { "dryWetSlider", 0, 100 }, Case { "dryWetSlider", 100, 0 },
                           Case { "phaserFeedbackSlider", 0, 50 }, Case { "phaserFeedbackSlider", 50, 0 },
                           Case { "wahLevelSlider", 50, 100 }, Case { "wahLevelSlider", 100, 50 } })
    {
        knob (c.id).setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (knob (c.id).getDoubleClickReturnValue(), c.doubleClick) << c.id << " at " << c.value;
    }

    // Off the pair the double-click value stays, and a refresh moves the dry/wet one too.
    knob ("chorusDepthSlider").setValue (33, juce::sendNotificationSync);
    EXPECT_EQ (knob ("chorusDepthSlider").getDoubleClickReturnValue(), 5);
    // The dry/wet knob was last at 100 and offered 0. Here the new value comes from the processor,
    // not from the knob, and must still swap the offer to 100.
    set (ParamIndex::DryWet, 0.0f);
    EXPECT_EQ (knob ("dryWetSlider").getDoubleClickReturnValue(), 100);
    EXPECT_EQ (knob ("wahFreqSlider").getDoubleClickReturnValue(), 5000) << "no pair: the start value";
}

// Serial needs the full set 3, 4, 1 and parallel needs three zeros. With 0, 4, 1 the phaser alone
// breaks the serial set, so neither button is lit. The labels look at one effect each: destination
// 0 gives LEVEL, any other tried here gives DRY-WET.
TEST_F (PanelFixture, RoutingLightsSerialOrParallelAndRelabelsLevels)
{
    struct Case { float phaser, chorus, wah; bool serial, parallel; const char* chorusLabel; };
    for (const auto& c : { Case { 3, 4, 1, true, false, "DRY-WET" }, Case { 0, 0, 0, false, true, "LEVEL" },
                           Case { 0, 4, 1, false, false, "DRY-WET" }, Case { 0, 2, 0, false, false, "DRY-WET" } })
    {
        processor->setParameterValue (ParamIndex::Phaser_OutDest, c.phaser);
        processor->setParameterValue (ParamIndex::Chorus_OutDest, c.chorus);
        // The last of the three goes through the fixture's set, after which the panel must show
        // all of them.
        set (ParamIndex::Wah_OutDest, c.wah);
        EXPECT_EQ (child<juce::Button> ("serialButton").getToggleState(), c.serial) << c.chorus;
        EXPECT_EQ (child<juce::Button> ("parallelButton").getToggleState(), c.parallel) << c.chorus;
        EXPECT_EQ (child<juce::Label> ("chorusLevelLabel").getText(), c.chorusLabel) << c.chorus;
        EXPECT_EQ (child<juce::Label> ("phaserLevelLabel").getText(), c.phaser == 0 ? "LEVEL" : "DRY-WET");
    }

    // A click on the lit routing button leaves it lit.
    auto& serial = child<juce::Button> ("serialButton");
    // The loop ended with neither routing lit, so this first click selects serial. The second one
    // then arrives with the button already switched off by its own toggling, and the handler has
    // to light it again.
    panel->buttonClicked (&serial);
    serial.setToggleState (false, juce::dontSendNotification); // what the click itself did
    panel->buttonClicked (&serial);
    EXPECT_TRUE (serial.getToggleState());
    EXPECT_FALSE (child<juce::Button> ("parallelButton").getToggleState());
}

TEST_F (PanelFixture, TheWahSourceSwitchesTheEnvelopeKnob)
{
    struct Case { int itemId; float written; bool envelope; double minimum, maximum; const char* label; };
    // The order moves from SENS to THRESH and back, so the range and label have to be restored as
    // well as set. Here the parameter is the item id minus 1, as in item 10 writing 9.
    for (const auto& c : { Case { 10, 9, true, 0, 1, "SENS" }, Case { 3, 2, true, -80, 0, "THRESH" },
                           Case { 2, 1, true, 0, 1, "SENS" }, Case { 5, 4, false, 0, 1, "SENS" },
                           Case { 1, 0, false, 0, 1, "SENS" } })
    {
        child<juce::ComboBox> ("wahSourceBox").setSelectedId (c.itemId, juce::sendNotificationSync);
        EXPECT_EQ (processor->getParameterValue (ParamIndex::Wah_Src), c.written) << c.itemId;
        auto& envelope = knob ("wahEnvSlider");
        EXPECT_EQ (envelope.isEnabled(), c.envelope) << c.itemId;
        EXPECT_EQ (envelope.getMinimum(), c.minimum) << c.itemId;
        EXPECT_EQ (envelope.getMaximum(), c.maximum) << c.itemId;
        EXPECT_EQ (child<juce::Label> ("wahEnvLabel").getText(), c.label) << c.itemId;
        // The LFO controls are the reverse of the envelope knob: a source that follows the
        // envelope has no use for a rate, a beat or a waveform.
        for (const char* lfoControl : { "wahRateSlider", "wahBeatBox", "wahWaveButton", "wahRateLabel" })
            EXPECT_EQ (child (lfoControl).isEnabled(), ! c.envelope) << lfoControl << " " << c.itemId;
        // A Component keeps its alpha as one byte, so 0.5 cannot be read back exactly and needs
        // the tolerance.
        EXPECT_NEAR (led ("wahRateLed").getAlpha(), c.envelope ? 0.5f : 1.0f, 0.01f);
    }

    // The knob writes the parameter its source chooses.
    child<juce::ComboBox> ("wahSourceBox").setSelectedId (3, juce::sendNotificationSync);
    knob ("wahEnvSlider").setValue (-20.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::Wah_EnvThresh), -20.0f);
}

TEST_F (PanelFixture, TheTremoloModeEnablesTheCrossover)
{
    // Of the three modes just mode 2 uses the crossover, and its label has to be greyed out
    // together with the knob.
    for (const auto& [mode, enabled] : { std::pair { 0.0f, false }, std::pair { 1.0f, false }, std::pair { 2.0f, true } })
    {
        set (ParamIndex::Trem_Mode, mode);
        EXPECT_EQ (knob ("tremCrossoverSlider").isEnabled(), enabled) << mode;
        EXPECT_EQ (child ("tremCrossoverLabel").isEnabled(), enabled) << mode;
    }
}

TEST_F (PanelFixture, BoxesWriteTheirItemsValues)
{
    struct Case { const char* box; int itemId; int param; float written; };
    // Three of these boxes write the item id minus 1, and the poles box writes the id itself, so 5
    // stays 5.
    for (const auto& c : { Case { "phaserModeBox", 3, ParamIndex::PhaserMode, 2 }, Case { "phaserPolesBox", 5, ParamIndex::Phaser_NrPoles, 5 },
                           Case { "chorusBeatBox", 9, ParamIndex::Chorus_LFOFrac, 8 }, Case { "tremModeBox", 3, ParamIndex::Trem_Mode, 2 } })
    {
        child<juce::ComboBox> (c.box).setSelectedId (c.itemId, juce::sendNotificationSync);
        EXPECT_EQ (processor->getParameterValue (c.param), c.written) << c.box;
    }
    EXPECT_EQ (child<juce::ComboBox> ("chorusBeatBox").getText(), "1/4");
    // The loop left the chorus on 1/4, so its rate follows the tempo: at 120 BPM it would be 120 /
    // 60 = 2 cycles a second.
    EXPECT_NEAR (processor->getParameterValue (ParamIndex::Chorus_Rate),
                 processor->getParameterValue (ParamIndex::BPM) / 60.0f, 1e-3f) << "a quarter note per cycle";

    // Turning a rate knob makes its own LFO free again, and no other.
    struct Rate { const char* knob; const char* box; int fraction; };
    const Rate rates[] { { "wahRateSlider", "wahBeatBox", ParamIndex::Wah_LFOFrac },
                         { "chorusRateSlider", "chorusBeatBox", ParamIndex::Chorus_LFOFrac },
                         { "phaserRateSlider", "phaserBeatBox", ParamIndex::Phaser_LFOFrac },
                         { "phaserQRateSlider", "phaserQBeatBox", ParamIndex::Phaser_LFOQFrac },
                         { "tremRateSlider", "tremBeatBox", ParamIndex::Trem_LFOFrac } };
    for (const auto& turned : rates)
    {
        // All five boxes go back to 1/4 in each round, because the round before left one of them
        // on Free.
        for (const auto& r : rates)
            child<juce::ComboBox> (r.box).setSelectedId (9, juce::sendNotificationSync);
        // The step is relative because a slider given the value it already has sends no
        // notification, and the box would then stay on 1/4.
        knob (turned.knob).setValue (knob (turned.knob).getValue() + 0.5, juce::sendNotificationSync);
        for (const auto& r : rates)
        {
            // Both references point into the same array, so equal addresses mean the same row.
            const bool free = &r == &turned;
            EXPECT_EQ (processor->getParameterValue (r.fraction), free ? 0.0f : 8.0f) << r.box << " after " << turned.knob;
            EXPECT_EQ (child<juce::ComboBox> (r.box).getText(), free ? "Free" : "1/4") << r.box << " after " << turned.knob;
        }
    }
}

TEST_F (PanelFixture, EveryToggleWritesItsSwitchWhenClicked)
{
    struct Toggle { const char* id; int param; };
    for (const auto& t : { Toggle { "wahOnToggle", ParamIndex::Wah_On }, Toggle { "wahUpToggle", ParamIndex::Wah_UpDown },
                           Toggle { "chorusOnToggle", ParamIndex::Chorus_On }, Toggle { "phaserOnToggle", ParamIndex::Phaser_On },
                           Toggle { "phaserPhaseToggle", ParamIndex::Phaser_Phase }, Toggle { "tremOnToggle", ParamIndex::Trem_On },
                           Toggle { "tremPhaseToggle", ParamIndex::Trem_PhaseInv } })
    {
        auto& toggle = child<juce::Button> (t.id);
        // Both states are tried, so a handler that wrote a fixed value or flipped the old one the
        // wrong way would fail.
        for (const bool on : { true, false })
        {
            toggle.setToggleState (on, juce::dontSendNotification); // what the click itself does
            panel->buttonClicked (&toggle);
            EXPECT_EQ (processor->getParameterValue (t.param), on ? 1.0f : 0.0f) << t.id;
        }
    }
}

// The strip darkens all but the cell-wide window around its value, at either end too.
TEST_F (PanelFixture, WaveformStripLightsTheWindowAroundItsValue)
{
    auto& strip = child<ImgSlider> ("chorusWaveStrip");
    strip.setVisible (true);
    // The window is as wide as one picture, the strip's width divided by the number of pictures.
    // With more than 10 columns its middle half cannot be empty, and an empty range would make the
    // mean below divide by zero.
    const int width = strip.getWidth(), cellWidth = width / (int) strip.getImages().size();
    ASSERT_GT (cellWidth, 10);

    // The middle half of the window that a value lights, kept inside the strip.
    const auto windowMiddle = [&] (double value)
    {
        // With a width of 320 and cells of 40, value 0.5 gives left = 160 - 20 = 140 and the range
        // 150 to 170. Value 0 gives -20, held at 0, and value 1 gives 300, held at 279. The outer
        // quarters are left out so that a column of rounding at the window's edge does not count.
        const int left = juce::jlimit (0, width - 1 - cellWidth, (int) (width * value) - cellWidth / 2);
        return juce::Range<int> (left + cellWidth / 4, left + 3 * cellWidth / 4);
    };
    // The mean brightness of that part of the strip, painted at a value.
    const auto brightness = [&] (double paintedAt, juce::Range<int> columns)
    {
        // The value is set silently, so painting the strip in several states writes no parameter.
        strip.setValue (paintedAt, juce::dontSendNotification);
        const auto image = strip.createComponentSnapshot (strip.getLocalBounds());
        double sum = 0.0;
        int count = 0;
        // Two rows at the top and bottom are skipped to keep the strip's edge out of the mean.
        for (int x = columns.getStart(); x < columns.getEnd(); ++x)
            for (int y = 2; y < strip.getHeight() - 2; ++y, ++count)
                sum += image.getPixelAt (x, y).getBrightness();
        return sum / count;
    };
    // Both brightness values come from the same columns, once lit and once dark, so the pictures'
    // own brightness cancels out and just the darkening is measured.
    for (const double value : { 0.0, 0.5, 1.0 })
        for (const double other : { 0.0, 0.5, 1.0 })
            if (other != value)
                EXPECT_GT (brightness (value, windowMiddle (value)), 1.5 * brightness (other, windowMiddle (value)))
                    << "the window of " << value << ", painted at " << value << " and at " << other;
}

TEST_F (PanelFixture, LedsBlinkOncePerHalfPeriod)
{
    // 120 BPM is 2 beats a second, so the LED changes every 0.25 s, which has to take 13 ticks. A
    // rate of 1 changes every 0.5 s, in 26 ticks, and a rate of 10 every 0.05 s, in 3.
    struct Case { const char* led; int param; float value; int ticksPerChange; };
    for (const auto& c : { Case { "bpmLed", ParamIndex::BPM, 120.0f, 13 }, Case { "phaserRateLed", ParamIndex::Phaser_Rate, 1.0f, 26 },
                           Case { "tremRateLed", ParamIndex::Trem_Rate, 10.0f, 3 } })
    {
        processor->setParameterValue (c.param, c.value);
        auto& lamp = led (c.led);
        // Returns the number of ticks until the LED changes. The limit of 100 keeps a stuck LED
        // from hanging the test: it then returns 0, which equals none of the expected counts.
        const auto waitForChange = [&] {
            const auto state = lamp.getLedState();
            for (int ticks = 1; ticks <= 100; ++ticks)
            {
                panel->timerCallback();
                if (lamp.getLedState() != state)
                    return ticks;
            }
            return 0;
        };
        // This first wait may start in the middle of a countdown that began at the old rate, so
        // its count is dropped. The two after it cover one lit and one dark phase.
        waitForChange(); // in step from here
        EXPECT_EQ (waitForChange(), c.ticksPerChange) << c.led;
        EXPECT_EQ (waitForChange(), c.ticksPerChange) << c.led;
    }

    // A rate of 0 holds its LED; a resync restarts every LED lit at the next tick.
    knob ("chorusRateSlider").setValue (0.0, juce::sendNotificationSync); // restarts its countdown
    panel->timerCallback();
    // The state is read one tick after the change, once the restarted countdown has been handled,
    // and then has to survive 200 ticks.
    const auto held = led ("chorusRateLed").getLedState();
    for (int i = 0; i < 200; ++i)
        panel->timerCallback();
    EXPECT_EQ (led ("chorusRateLed").getLedState(), held);

    processor->ResyncPhases();
    panel->timerCallback();
    // The list includes the chorus LED, whose rate is still 0: a resync has to light it too,
    // although it would not blink by itself.
    for (const char* id : { "bpmLed", "phaserRateLed", "phaserQRateLed", "chorusRateLed", "wahRateLed", "tremRateLed" })
        EXPECT_EQ (led (id).getLedState(), BlinkingLed::ledOn) << id;
}

TEST_F (PanelFixture, ClipLedsShowTheTickAfterClipping)
{
    // The LED reacts to the count having grown since the last tick, not to its size, so seven
    // clips light it for one tick and the next tick, with no new ones, turns it off.
    processor->outputClipCount += 7;
    panel->timerCallback();
    EXPECT_EQ (led ("outputClipLed").getLedState(), BlinkingLed::ledOn);
    EXPECT_EQ (led ("phaserClipLed").getLedState(), BlinkingLed::ledOff);
    // juce::Image compares by shared pixel data, not by content, so the LED has to hold the very
    // image that EditorAssets returns.
    EXPECT_EQ (led ("outputClipLed").getImage(), EditorAssets::led (EditorAssets::LedColour::red, EditorAssets::LedState::lit));
    panel->timerCallback();
    EXPECT_EQ (led ("outputClipLed").getLedState(), BlinkingLed::ledOff);
}

TEST_F (PanelFixture, TempoFollowsTheHostUntilTheKnobTurns)
{
    // The host tempo is set before the click because the click itself has to copy it into BPM; no
    // timer tick runs in between.
    processor->hostBpm = 133.0f;
    auto& daw = child<juce::Button> ("dawButton");
    daw.setToggleState (true, juce::dontSendNotification);
    panel->buttonClicked (&daw);
    EXPECT_EQ (processor->BPM_From_DAW_Control.load(), 1);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::BPM), 133.0f);

    // Turning the knob ends the following of the host at once, but the button is checked after
    // update_UI, which brings it in line with the flag.
    knob ("bpmSlider").setValue (90.0, juce::sendNotificationSync);
    EXPECT_EQ (processor->BPM_From_DAW_Control.load(), 0);
    panel->update_UI();
    EXPECT_FALSE (daw.getToggleState());
}

TEST_F (PanelFixture, KnobDragsAreHostGestures)
{
    // Records index and start or end of each gesture in order, so an extra, missing or swapped
    // call shows up when the whole list is compared. Value changes are ignored.
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        std::vector<std::pair<int, bool>> gestures;
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int index, bool starting) override { gestures.emplace_back (index, starting); }
    } listener;
    // The source decides which parameter the envelope knob drags, here Wah_EnvSens. It is chosen
    // before the listeners are added, so that nothing the box does is recorded.
    child<juce::ComboBox> ("wahSourceBox").setSelectedId (2, juce::sendNotificationSync); // ENV-SENS
    for (auto* parameter : processor->getParameters())
        parameter->addListener (&listener);

    panel->sliderDragStarted (&knob ("wahEnvSlider"));
    panel->sliderDragEnded (&knob ("wahEnvSlider"));
    panel->sliderDragStarted (&knob ("tremRateSlider"));
    panel->sliderDragEnded (&knob ("tremRateSlider"));
    const std::vector<std::pair<int, bool>> expected { { ParamIndex::Wah_EnvSens, true }, { ParamIndex::Wah_EnvSens, false },
                                                       { ParamIndex::Trem_Rate, true }, { ParamIndex::Trem_Rate, false } };
    EXPECT_EQ (listener.gestures, expected);

    // The listener is a local object, so it has to be removed before the test returns, while the
    // parameters still exist. The check above is an EXPECT and not an ASSERT, so this loop also
    // runs after a failure.
    for (auto* parameter : processor->getParameters())
        parameter->removeListener (&listener);
}

TEST_F (PanelFixture, AdvancedShowsItsPageOverTheMainOne)
{
    auto& advanced = child<juce::Button> ("advancedButton");
    // The page is looked up by its type, and null means the panel has none; the ASSERT below stops
    // the test before it is used.
    auto* page = [&]() -> juce::Component* {
        for (auto* c : panel->getChildren())
            if (dynamic_cast<AdvancedPanel1*> (c) != nullptr)
                return c;
        return nullptr;
    }();
    ASSERT_NE (page, nullptr);
    // The backdrop is the one child label that covers the page below the header.
    juce::Component *weights = nullptr, *backdrop = nullptr;
    for (auto* c : panel->getChildren())
    {
        if (dynamic_cast<WeightPanel*> (c) != nullptr)
            weights = c;
        // The position 80 and the full width hold at the size the fixture starts with, so the
        // panel must not be resized before this search.
        if (dynamic_cast<juce::Label*> (c) != nullptr && c->getY() == 80 && c->getWidth() == panel->getWidth())
            backdrop = c;
    }
    ASSERT_TRUE (weights != nullptr && backdrop != nullptr);

    EXPECT_FALSE (page->isVisible());
    // The weight page is shown first, because otherwise its being hidden later would prove
    // nothing.
    weights->setVisible (true);
    advanced.setToggleState (true, juce::dontSendNotification);
    panel->buttonClicked (&advanced);
    EXPECT_TRUE (page->isVisible());
    EXPECT_TRUE (backdrop->isVisible());
    EXPECT_FALSE (weights->isVisible());
    // Children are drawn in index order with the last on top, so count - 2 is the second from the
    // top. The page has to be raised above the main controls but not above the weight page.
    EXPECT_EQ (panel->getIndexOfChildComponent (page), panel->getNumChildComponents() - 2) << "under the weight page only";
    advanced.setToggleState (false, juce::dontSendNotification);
    panel->buttonClicked (&advanced);
    EXPECT_FALSE (page->isVisible());
    EXPECT_FALSE (backdrop->isVisible());
}
