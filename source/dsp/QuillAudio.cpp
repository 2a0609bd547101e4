#include "dsp/QuillAudio.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float lowpassOffFrequency = 20000.0f;
constexpr float highpassOffFrequency = 50.0f;
constexpr float saturationGate = 1e-4f;
constexpr int delayGlideSamples = 4000;
} // namespace

Delayline::Delayline()
{
    buffer.push (0.0f);
    lfo.setFrequency (3.0f, 48000.0f);
}

void Delayline::prepare (float sampleRate)
{
    buffer.reserve (roomFor (sampleRate));
}

void Delayline::delay_line_in (float x) noexcept
{
    const auto gain = input_gain.tick();
    const auto fb = feedback.tick();

    auto v = juce::jlimit (-clip_level, clip_level, x * gain + last_out * fb);

    if (lp_freq < lowpassOffFrequency && lowpass.section.active)
        v = lowpass.process (v);

    if (hp_freq > highpassOffFrequency && highpass.section.active)
        v = highpass.process (v);

    // Near-silent samples neither saturate nor advance the saturation ramp; a ramp
    // resting at no saturation would leave the sample as it is.
    const bool saturating = saturation.step != 0.0f || saturation.value > 0.0f;
    if (saturating && std::abs (v) > saturationGate)
        v = saturate (v);

    stepDelayGlide();

    const auto t = (int) current_delay;
    const auto n = buffer.size() + 1; // the size once v is in

    // A buffer that would hold more than t + 1 samples drops its oldest as v goes in.
    if (n > t)
    {
        buffer.pushDroppingOldest (v);
        read_offset = n - 1 - t;
    }
    else
    {
        buffer.push (v);
        read_offset = 0;
    }
}

bool Delayline::processSteady (const float* in, float* out, int n) noexcept
{
    // Full: each write drops the oldest sample, so the size and the read offset stay.
    const int t = (int) current_delay;
    const int size = buffer.size();
    if (input_gain.step != 0.0f || feedback.step != 0.0f || saturation.step != 0.0f || depth.step != 0.0f
        || delay_step != 0.0f || size + 1 <= t)
        return false;

    // The values the per-sample steps would take at every sample.
    const float gain = input_gain.value;
    const float fb = feedback.value;
    const float d = depth.value;
    const bool lowpassOn = lp_freq < lowpassOffFrequency && lowpass.section.active;
    const bool highpassOn = hp_freq > highpassOffFrequency && highpass.section.active;
    const bool saturating = saturation.value > 0.0f;
    const bool swept = depth.target > 0.0f;
    read_offset = size - t;

    // Swept, out holds the LFO's values until each sample's delayed value replaces it.
    if (swept)
        lfoTrack.takeInto (lfo, out, n);

    float last = last_out;
    for (int i = 0; i < n; ++i)
    {
        auto v = juce::jlimit (-clip_level, clip_level, in[i] * gain + last * fb);
        if (lowpassOn)
            v = lowpass.process (v);
        if (highpassOn)
            v = highpass.process (v);
        if (saturating && std::abs (v) > saturationGate)
            v = saturate (v);
        buffer.pushDroppingOldest (v);

        last = swept ? readInterpolated (d * current_delay * (out[i] + 1.0f) / 2.0f) : sampleAt (read_offset);
        out[i] = last;
    }
    last_out = last;
    return true;
}

float Delayline::saturate (float v) noexcept
{
    const auto s = saturation.tick();

    if (s <= 0.0f)
        return v;

    const auto r = 45.0f * s + 1.0f;
    return (1.0f - s) * v + s * 1.4f * std::tanh (v * r) / (std::tanh (r) * r);
}

void Delayline::stepDelayGlide() noexcept
{
    if (delay_step == 0.0f)
        return;

    current_delay += delay_step;
    const auto target = (float) delay_target;

    if ((delay_step > 0.0f && current_delay >= target) || (delay_step < 0.0f && current_delay <= target))
    {
        current_delay = target;
        delay_step = 0.0f;
    }
}

// Indices are clamped to the samples present; an empty buffer reads as 0.
float Delayline::sampleAt (int index) const noexcept
{
    if (buffer.isEmpty())
        return 0.0f;

    return buffer[juce::jlimit (0, buffer.size() - 1, index)];
}

// Larger e reads newer samples. With a single sample in the buffer the pair's
// second sample is missing and the single sample is read for both.
float Delayline::readInterpolated (float e) const noexcept
{
    // Bounded to what an int holds (NaN to the lower bound); the index is clamped below
    // anyway. The cast then truncates as std::trunc would.
    const float reach = 2.0f * (float) getMaxDelaySamples();
    const float bounded = std::min (reach, std::max (-reach, e));
    const int whole = (int) bounded;
    const float frac = bounded - (float) whole;
    const auto n = buffer.size();
    auto i = whole + read_offset;

    if (i > n - 2)
        i = std::max (n, 2) - 2;

    // Both samples present: read them without sampleAt's clamps.
    if (i >= 0 && n >= 2)
        return (1.0f - frac) * buffer[i] + frac * buffer[i + 1];

    return (1.0f - frac) * sampleAt (i) + frac * sampleAt (i + 1);
}

float Delayline::delay_line_out() noexcept
{
    if (depth.target > 0.0f)
    {
        const auto d = depth.tick();
        const auto l = lfoTrack.next (lfo);
        last_out = readInterpolated (d * current_delay * (l + 1.0f) / 2.0f);
    }
    else
    {
        last_out = sampleAt (read_offset);
    }

    return last_out;
}

float Delayline::delay_line_out_mod (float m) noexcept
{
    last_out = readInterpolated ((m + 1.0f) * 0.5f * current_delay * 0.1f);
    return last_out;
}

void Delayline::setDelayTime_ms (float ms, float sampleRate) noexcept
{
    // Clamped in floating point first: converting an out-of-range value to int is undefined.
    const auto samples = ms * sampleRate / 1000.0f;
    const auto longest = (float) getMaxDelaySamples();
    const auto d = std::isfinite (samples) ? (int) std::clamp (samples, 0.0f, longest) : delay_target;

    if (d == delay_target)
        return;

    delay_target = std::max (d, 1);
    const auto distance = (float) delay_target - current_delay;

    if (std::abs (distance) > 1.0f)
    {
        delay_step = distance / (float) delayGlideSamples;
    }
    else
    {
        current_delay = (float) delay_target;
        delay_step = 0.0f;
    }
}
