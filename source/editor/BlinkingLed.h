#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

// An indicator lamp drawn from pictures in eight colours. Pages switch it on and
// off from their own timers; an owner may also let it blink in place by setting the
// blinking state and starting its timer.
class BlinkingLed : public juce::ImageComponent,
                    public juce::Timer
{
public:
    enum LedStates : int { ledOff = 0, ledOn = 1, ledBlinking = 2, ledNeutral = 3, ledHalf = 4 };
    // By what the pages use them for: red for clipping, yellow for the tempo, and one
    // colour per effect column.
    enum LedColors : int { white = 0, red = 1, yellow = 2, amber = 3, cyan = 4, purple = 5, magenta = 6, green = 7 };
    static constexpr int numColors = 8;

    BlinkingLed();

    void setLedColor (LedColors color);
    void setLedState (LedStates state);
    // For an owner that blinks the LED from its own timer, once per tick: when the
    // countdown is used up the LED toggles between off and on and the countdown restarts
    // at the ticks of a half period, otherwise it counts down. So the LED changes state
    // once per half period, one tick more than the truncated quotient.
    void blinkTick (int& countdown, float halfPeriodMs, int tickMs);

    LedStates getLedState() const noexcept { return ledState; }
    LedColors getLedColor() const noexcept { return ledColor; }

    void timerCallback() override;

private:
    LedStates ledState = ledOn;
    LedColors ledColor = amber;
    juce::Image onImage, halfImage, offImage, neutralImage;
    std::array<juce::Image, numColors> onImages, halfImages, offImages;
    int blinkPhase = 0;
};
