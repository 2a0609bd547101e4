#pragma once

#include "dsp/ChannelState.h"

#include <algorithm>

// The states of an EffectFade.
enum FadeState : int
{
    fadeOff = 0,
    fadeIn = 1,
    fadeOn = 2,
    fadeOut = 3
};

// Asks a fade to move toward on or off; a running fade turns round where it is.
inline void requestFade (EffectFade& fade, bool on) noexcept
{
    if (on)
    {
        if (fade.state == fadeOff)
            fade.position = 0;
        if (fade.state == fadeOff || fade.state == fadeOut)
            fade.state = fadeIn;
    }
    else
    {
        if (fade.state == fadeOn)
            fade.position = fade.length;
        if (fade.state == fadeOn || fade.state == fadeIn)
            fade.state = fadeOut;
    }
}

// One sample of a fade that is fading in or out; returns its gain, position / length.
inline float stepMovingFade (EffectFade& fade) noexcept
{
    if (fade.state == fadeIn)
    {
        if (++fade.position >= fade.length)
        {
            fade.position = fade.length;
            fade.state = fadeOn;
            return 1.0f;
        }
        return (float) fade.position / (float) fade.length;
    }

    if (fade.position < 2)
    {
        fade.position = 0;
        fade.state = fadeOff;
        return 0.0f;
    }
    --fade.position;
    return (float) fade.position / (float) fade.length;
}

// One sample of the fade; returns its gain, position / length.
inline float tickFade (EffectFade& fade) noexcept
{
    // Asked for several times a sample, mostly of a fade at rest: the resting states
    // are answered here, small enough to inline at every call.
    if (fade.state == fadeOn)
        return 1.0f;
    if (fade.state == fadeOff)
        return 0.0f;
    return stepMovingFade (fade);
}

// n samples of tickFade into gains; a fade at rest gives them all at once.
inline void tickFadeInto (EffectFade& fade, float* gains, int n) noexcept
{
    if (fade.state == fadeOn || fade.state == fadeOff)
    {
        std::fill_n (gains, n, fade.state == fadeOn ? 1.0f : 0.0f);
        return;
    }
    for (int i = 0; i < n; ++i)
        gains[i] = tickFade (fade);
}
