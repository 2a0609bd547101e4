#pragma once

// A value that moves to its target in equal steps and stops exactly on it.
struct LinearRamp
{
    float target = 0.0f;
    float value = 0.0f;
    float step = 0.0f;
    int length = 1024;

    // Starts a glide from the current value that arrives after `length` ticks.
    void setTarget (float newTarget) noexcept
    {
        target = newTarget;
        step = (target - value) / (float) length;
    }

    float tick() noexcept
    {
        if (step != 0.0f)
        {
            value += step;

            if ((step > 0.0f && value >= target) || (step < 0.0f && value <= target))
            {
                value = target;
                step = 0.0f;
            }
        }

        return value;
    }

    // A ramp that glides from `start` to `end` over `length` ticks, starting at once.
    static LinearRamp gliding (float start, float end, int length) noexcept
    {
        return { end, start, (end - start) / (float) length, length };
    }
};
