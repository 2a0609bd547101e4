#pragma once

// Makeup gain of the effects' processed forms, 10^0.3.
constexpr float makeupGain = 1.9952623f;

// Limits v to ±1 and counts a sample that had to be limited.
inline float clipAndCount (float v, int& clips) noexcept
{
    if (v > 1.0f)
    {
        ++clips;
        return 1.0f;
    }
    if (v < -1.0f)
    {
        ++clips;
        return -1.0f;
    }
    return v;
}

// Moves a ramp toward a new target; an unchanged target leaves a running glide alone.
template <typename Ramp>
void retarget (Ramp& ramp, float target) noexcept
{
    if (ramp.target != target)
        ramp.setTarget (target);
}
