#pragma once

#include "dsp/FixedFifo.h"
#include "dsp/Filters.h"
#include "dsp/LFO.h"
#include "dsp/LfoTrack.h"
#include "dsp/LinearRamp.h"

// Single-channel delay whose read position is swept by its own LFO, with the
// chorus's input conditioning (gain, feedback, clip, low-pass, high-pass,
// saturation) on the way in. The ring buffer has room for the longest delay at the
// sample rate prepared, so writing and reading never allocate.
class Delayline
{
public:
    // The longest delay in time: the chorus's longest time of 100 ms, doubled by a
    // full-scale modulation of it, and as much again for a sidechain above full scale.
    static constexpr float longestDelayMs = 400.0f;
    static constexpr float builtSampleRate = 48000.0f;

    // Built with room for the longest delay at builtSampleRate.
    Delayline();
    virtual ~Delayline() = default;

    // Makes room for the longest delay at sampleRate, keeping what the line holds; the
    // room never shrinks. Allocates when it grows: call off the audio thread.
    void prepare (float sampleRate);

    // Writes one sample; call once per sample before delay_line_out.
    void delay_line_in (float x) noexcept;

    // Delayed sample at the position swept by `lfo` (unswept while the depth target is 0).
    float delay_line_out() noexcept;

    // n samples of delay_line_in then delay_line_out, the delayed samples into out, for a
    // block in which the input gain, feedback, saturation, depth and delay rest and the
    // line is full; false, with nothing done, for any other block.
    bool processSteady (const float* in, float* out, int n) noexcept;

    // Delayed sample at a position swept by m in -1..+1 over a tenth of the delay.
    float delay_line_out_mod (float m) noexcept;

    // Sets the delay; a change of more than one sample glides over 4000 samples.
    // Delays beyond getMaxDelaySamples are cut to it.
    void setDelayTime_ms (float ms, float sampleRate) noexcept;

    // The longest delay the line has room for.
    int getMaxDelaySamples() const noexcept { return buffer.capacity() - 1; }

    int getBufferLength() const noexcept { return buffer.size(); }
    int getDelayTarget() const noexcept { return delay_target; }
    float getCurrentDelay() const noexcept { return current_delay; }
    float getLastOut() const noexcept { return last_out; }

    // Written by the owner: the clip level, the filter frequencies and designs,
    // the ramp targets, and the LFO settings.
    float clip_level = 1.0f;
    float lp_freq = 20000.0f;
    float hp_freq = 50.0f;
    RampedSection lowpass, highpass;
    LFO lfo { 0.4f };
    LfoTrack lfoTrack; // lfo's values when the owner renders them ahead
    LinearRamp feedback { 0.0f, 0.0f, 0.0f, 1024 };
    LinearRamp saturation { 0.0f, 0.0f, 0.0f, 1024 };
    LinearRamp depth { 0.0f, 0.0f, 0.0f, 1024 };

private:
    float saturate (float v) noexcept;
    void stepDelayGlide() noexcept;
    float sampleAt (int index) const noexcept;
    float readInterpolated (float e) const noexcept;

    // One sample more than the longest delay: the buffer holds t + 1 samples
    // between the write and the drop.
    static int roomFor (float sampleRate) noexcept { return (int) (longestDelayMs * (double) sampleRate / 1000.0) + 1; }

    FixedFifo<float> buffer { roomFor (builtSampleRate) };
    int delay_target = 0;
    float current_delay = 0.0f;
    float delay_step = 0.0f;
    int read_offset = 0;
    LinearRamp input_gain { 1.0f, 0.0f, 1.0f / 1024.0f, 4000 };
    float last_out = 0.0f;
};
