/*
 * Loads the lamp's pictures for its colours once and then swaps between them as state and colour
 * change. An owner either calls blinkTick from its own timer with a countdown it keeps, or sets
 * the blinking state and starts the lamp's timer, in which case timerCallback alternates the
 * pictures without changing the state.
 */
#include "editor/BlinkingLed.h"

#include "editor/EditorAssets.h"

BlinkingLed::BlinkingLed() : juce::ImageComponent ("BlinkingLed")
{
    using EditorAssets::LedState;
    for (int c = 0; c < numColors; ++c)
    {
        const auto colour = (EditorAssets::LedColour) c;
        onImages[(size_t) c] = EditorAssets::led (colour, LedState::lit);
        offImages[(size_t) c] = EditorAssets::led (colour, LedState::unlit);
        // The clip and spare colours have no half-lit picture: a half-lit one shows nothing.
        if (c != white && c != red)
            halfImages[(size_t) c] = EditorAssets::led (colour, LedState::halfLit);
    }
    neutralImage = EditorAssets::ledNeutral();
    setLedColor (amber);
}

void BlinkingLed::setLedColor (LedColors color)
{
    ledColor = color;
    onImage = onImages[(size_t) color];
    halfImage = halfImages[(size_t) color];
    offImage = offImages[(size_t) color];

    switch (ledState)
    {
        case ledOff:      setImage (offImage); break;
        case ledOn:       setImage (onImage); break;
        case ledNeutral:  setImage (neutralImage); break;
        case ledHalf:     setImage (halfImage); break;
        case ledBlinking: break; // the picture on screen stays
    }
}

void BlinkingLed::setLedState (LedStates state)
{
    // An owner may set the state on each of its ticks; an unchanged one then costs no picture
    // change.
    if (state == ledState)
        return;
    ledState = state;
    setImage (state == ledOff ? offImage : onImage);
}

void BlinkingLed::blinkTick (int& countdown, float halfPeriodMs, int tickMs)
{
    if (countdown > 0)
    {
        --countdown;
        return;
    }
    setLedState (ledState == ledOff ? ledOn : ledOff);
    // A 250 ms half period at 40 ms ticks gives 6: the LED toggles again on the seventh tick.
    countdown = (int) (halfPeriodMs / (float) tickMs);
}

void BlinkingLed::timerCallback()
{
    if (ledState != ledBlinking)
    {
        stopTimer();
        return;
    }
    setImage (blinkPhase == 0 ? onImage : offImage);
    blinkPhase = 1 - blinkPhase;
}
