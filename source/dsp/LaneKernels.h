#pragma once

// The lane kernels of Lanes.h, included by one source file per instruction set,
// each compiled for its set and instantiating the kernels for it (and by FastTrig.cpp,
// whose single sine is the SSE2 one). Everything here is a
// template of the set: code shared between the files (std::min, say) could reach a CPU
// without AVX2 in the AVX2 file's build of it.

#include "dsp/Lanes.h"

#include <xsimd/xsimd.hpp>

#include <cstdint>

namespace lanes
{
template <class Arch>
struct Registers
{
    using Batch = xsimd::batch<float, Arch>;
    static constexpr int size = (int) Batch::size;

    // Samples go through the lanes in chunks of this many, interleaved on the stack.
    static constexpr int chunk = 64;

    // Lane k holds field (group[k]); lanes past used hold 0. Loads and stores stay
    // unaligned: MinGW cannot align the stack beyond 16 bytes.
    template <class Item, class Field>
    static Batch gather (const Item* group, int used, Field field) noexcept
    {
        float values[(size_t) size] {};
        for (int k = 0; k < used; ++k)
            values[k] = field (group[k]);
        return Batch::load_unaligned (values);
    }

    template <class Item, class Field>
    static void scatter (const Batch& b, Item* group, int used, Field field) noexcept
    {
        float values[(size_t) size];
        b.store_unaligned (values);
        for (int k = 0; k < used; ++k)
            field (group[k]) = values[k];
    }

    static Batch flush (const Batch& s) noexcept
    {
        return xsimd::select (xsimd::abs (s) <= Batch (1e-8f), Batch (0.0f), s);
    }
};

// The sine of fasttrig::sin (FastTrig.h) on a register: x = j·π/4 + z with j even and
// |z| <= π/4, π/4 in three parts so that j times the first two is exact; bit 1 of j
// picks the cosine kernel and bit 2 the sign.
template <class Arch>
xsimd::batch<float, Arch> sinOf (const xsimd::batch<float, Arch>& x) noexcept
{
    using Batch = xsimd::batch<float, Arch>;
    using Ints = xsimd::batch<int32_t, Arch>;
    // Masks by ~ and &: xsimd's bitwise_andnot does not take its operands in the same
    // order on every instruction set.
    const Batch signBit (-0.0f);
    const Batch absX = x & ~signBit;

    const Ints one (1), two (2), four (4);
    const Ints j = (xsimd::to_int (absX * Batch (1.27323954473516f)) + one) & ~one;
    const Batch y = xsimd::to_float (j);

    const Batch sign = (x & signBit) ^ xsimd::bitwise_cast<Batch> ((j & four) << 29);
    // All ones where bit 1 of j is set.
    const Batch useCosine = xsimd::bitwise_cast<Batch> (Ints (0) - ((j & two) >> 1));

    Batch z = absX - y * Batch (0.78515625f);
    z = z - y * Batch (2.4187564849853515625e-4f);
    z = z - y * Batch (3.77489497744594108e-8f);
    const Batch zz = z * z;

    Batch cosine = Batch (2.443315711809948e-5f) * zz + Batch (-1.388731625493765e-3f);
    cosine = cosine * zz + Batch (4.166664568298827e-2f);
    cosine = (cosine * zz) * zz;
    cosine = (cosine - zz * Batch (0.5f)) + Batch (1.0f);

    Batch sine = Batch (-1.9515295891e-4f) * zz + Batch (8.3321608736e-3f);
    sine = sine * zz + Batch (-1.6666654611e-1f);
    sine = (sine * zz) * z + z;

    return ((useCosine & cosine) | (~useCosine & sine)) ^ sign;
}

// cos(2π·c) on a register: c = n/4 + t with |t| <= 1/8, where t is exact in float;
// the quadrant n picks the sine or the cosine kernel and the sign. Within two ulps.
template <class Arch>
xsimd::batch<float, Arch> cosOfTurns (const xsimd::batch<float, Arch>& c) noexcept
{
    using Batch = xsimd::batch<float, Arch>;
    using Ints = xsimd::batch<int32_t, Arch>;
    const Ints n = xsimd::nearbyint_as_int (c * Batch (4.0f));
    const Batch t = c - xsimd::to_float (n) * Batch (0.25f);
    const Batch tt = t * t;

    // Taylor series of sin(2πt) and cos(2πt) to t^9 and t^10.
    Batch sine = Batch (42.0586939f) * tt + Batch (-76.7058598f);
    sine = sine * tt + Batch (81.6052493f);
    sine = sine * tt + Batch (-41.3417022f);
    sine = (sine * tt + Batch (6.28318531f)) * t;

    Batch cosine = Batch (-26.4262568f) * tt + Batch (60.2446414f);
    cosine = cosine * tt + Batch (-85.4568172f);
    cosine = cosine * tt + Batch (64.9393940f);
    cosine = cosine * tt + Batch (-19.7392088f);
    cosine = cosine * tt + Batch (1.0f);

    const Ints one (1), two (2);
    // All ones where n is odd.
    const Batch odd = xsimd::bitwise_cast<Batch> (Ints (0) - (n & one));
    const Batch negative = xsimd::bitwise_cast<Batch> (((n + one) & two) << 30);
    return ((odd & sine) | (~odd & cosine)) ^ negative;
}

// out[i] = value (in[i]) for i < n, a register at a time; in and out may be the same.
template <class Arch, class Value>
void mapLanes (const float* in, float* out, int n, Value value) noexcept
{
    using Batch = xsimd::batch<float, Arch>;
    constexpr int size = (int) Batch::size;

    int i = 0;
    for (; i + size <= n; i += size)
        value (Batch::load_unaligned (in + i)).store_unaligned (out + i);

    // The rest in a register of its own, its unused lanes zero.
    if (i < n)
    {
        float rest[(size_t) size] {};
        for (int k = 0; i + k < n; ++k)
            rest[k] = in[i + k];
        value (Batch::load_unaligned (rest)).store_unaligned (rest);
        for (int k = 0; i + k < n; ++k)
            out[i + k] = rest[k];
    }
}

template <class Arch>
void sinesOn (const float* in, float* out, int n) noexcept
{
    mapLanes<Arch> (in, out, n, [] (const auto& x) { return sinOf<Arch> (x); });
}

template <class Arch>
void cosOfScaledTurnsOn (float turns, const float* scales, float* out, int n) noexcept
{
    const xsimd::batch<float, Arch> t (turns);
    mapLanes<Arch> (scales, out, n, [&t] (const auto& scale) { return cosOfTurns<Arch> (t * scale); });
}

template <class Arch>
void sweepFactorsOn (float up, float down, const float* l, float* out, int n) noexcept
{
    using Batch = xsimd::batch<float, Arch>;
    const Batch one (1.0f), rise (up), fall (down);
    mapLanes<Arch> (l, out, n, [&] (const Batch& x)
                    { return xsimd::select (x >= Batch (0.0f), one + rise * x, one / (one - fall * x)); });
}

// One register's worth of channels; the lanes past used run on silence and are dropped.
template <class Arch>
void splitBandGroup (BandSplit* group, int used, int numSamples) noexcept
{
    using L = Registers<Arch>;
    using Batch = typename L::Batch;
    constexpr int size = L::size;

    const auto lanes = [&] (auto field) { return L::gather (group, used, field); };
    const Batch lb0 = lanes ([] (const BandSplit& b) { return b.lowpass.c.b0; });
    const Batch lb1 = lanes ([] (const BandSplit& b) { return b.lowpass.c.b1; });
    const Batch la1 = lanes ([] (const BandSplit& b) { return b.lowpass.c.a1; });
    Batch hb0 = lanes ([] (const BandSplit& b) { return b.highpass.section.c.b0; });
    Batch hb1 = lanes ([] (const BandSplit& b) { return b.highpass.section.c.b1; });
    Batch hb2 = lanes ([] (const BandSplit& b) { return b.highpass.section.c.b2; });
    Batch ha1 = lanes ([] (const BandSplit& b) { return b.highpass.section.c.a1; });
    Batch ha2 = lanes ([] (const BandSplit& b) { return b.highpass.section.c.a2; });
    Batch ls0 = lanes ([] (const BandSplit& b) { return b.lowpass.s[0]; });
    Batch ls1 = lanes ([] (const BandSplit& b) { return b.lowpass.s[1]; });
    Batch ls2 = lanes ([] (const BandSplit& b) { return b.lowpass.s[2]; });
    Batch ls3 = lanes ([] (const BandSplit& b) { return b.lowpass.s[3]; });
    Batch hs1 = lanes ([] (const BandSplit& b) { return b.highpass.section.s1; });
    Batch hs2 = lanes ([] (const BandSplit& b) { return b.highpass.section.s2; });

    // The high-pass glides of RampedSection: each lane steps its coefficients while its
    // count lasts (counts are small whole numbers, exact in floats).
    const auto delta = [&] (int k) { return lanes ([k] (const BandSplit& b) { return b.highpass.delta[k]; }); };
    const Batch hd0 = delta (0), hd1 = delta (1), hd2 = delta (2), hd3 = delta (3), hd4 = delta (4);
    Batch remaining = lanes ([] (const BandSplit& b)
                             { return b.highpass.rampCount > 0 ? (float) b.highpass.rampCount : 0.0f; });
    int glideLength = 0;
    for (int k = 0; k < used; ++k)
        glideLength = group[k].highpass.rampCount > glideLength ? group[k].highpass.rampCount : glideLength;
    const auto stepGlides = [&]
    {
        const auto gliding = remaining > Batch (0.0f);
        hb0 = xsimd::select (gliding, hb0 + hd0, hb0);
        hb1 = xsimd::select (gliding, hb1 + hd1, hb1);
        hb2 = xsimd::select (gliding, hb2 + hd2, hb2);
        ha1 = xsimd::select (gliding, ha1 + hd3, ha1);
        ha2 = xsimd::select (gliding, ha2 + hd4, ha2);
        remaining = xsimd::select (gliding, remaining - Batch (1.0f), remaining);
    };

    // The steps of moog_4PoleFilter::RestingStages and RampedSection::process.
    const auto lowStage = [&] (Batch x, Batch& s)
    {
        const Batch y = lb0 * x + s;
        s = L::flush (lb1 * x - la1 * y);
        return y;
    };

    float in[L::chunk * size] {};
    float low[L::chunk * size], high[L::chunk * size];
    for (int start = 0; start < numSamples; start += L::chunk)
    {
        const int length = numSamples - start < L::chunk ? numSamples - start : L::chunk;
        for (int k = 0; k < used; ++k)
            for (int i = 0; i < length; ++i)
                in[i * size + k] = group[k].input[start + i];

        for (int i = 0; i < length; ++i)
        {
            const Batch x = Batch::load_unaligned (in + i * size);
            lowStage (lowStage (lowStage (lowStage (x, ls0), ls1), ls2), ls3).store_unaligned (low + i * size);

            if (start + i < glideLength)
                stepGlides();
            const Batch y = hb0 * x + hs1;
            hs1 = L::flush (hb1 * x - ha1 * y + hs2);
            hs2 = L::flush (hb2 * x - ha2 * y);
            y.store_unaligned (high + i * size);
        }

        for (int k = 0; k < used; ++k)
            for (int i = 0; i < length; ++i)
            {
                group[k].low[start + i] = low[i * size + k];
                group[k].high[start + i] = high[i * size + k];
            }
    }

    const auto keep = [&] (const Batch& b, auto field) { L::scatter (b, group, used, field); };
    keep (ls0, [] (BandSplit& b) -> float& { return b.lowpass.s[0]; });
    keep (ls1, [] (BandSplit& b) -> float& { return b.lowpass.s[1]; });
    keep (ls2, [] (BandSplit& b) -> float& { return b.lowpass.s[2]; });
    keep (ls3, [] (BandSplit& b) -> float& { return b.lowpass.s[3]; });
    keep (hs1, [] (BandSplit& b) -> float& { return b.highpass.section.s1; });
    keep (hs2, [] (BandSplit& b) -> float& { return b.highpass.section.s2; });
    if (glideLength == 0)
        return;

    keep (hb0, [] (BandSplit& b) -> float& { return b.highpass.section.c.b0; });
    keep (hb1, [] (BandSplit& b) -> float& { return b.highpass.section.c.b1; });
    keep (hb2, [] (BandSplit& b) -> float& { return b.highpass.section.c.b2; });
    keep (ha1, [] (BandSplit& b) -> float& { return b.highpass.section.c.a1; });
    keep (ha2, [] (BandSplit& b) -> float& { return b.highpass.section.c.a2; });
    float counts[(size_t) size];
    remaining.store_unaligned (counts);
    for (int k = 0; k < used; ++k)
        if (group[k].highpass.rampCount > 0)
            group[k].highpass.rampCount = (int) counts[k];
}

template <class Arch>
void splitBandsOn (BandSplit* splits, int count, int numSamples) noexcept
{
    constexpr int size = Registers<Arch>::size;
    for (int first = 0; first < count; first += size)
        splitBandGroup<Arch> (splits + first, count - first < size ? count - first : size, numSamples);
}

// One register's worth of phaser channels; the lanes past used run on silence and are dropped.
template <class Arch>
void runPhaserGroup (PhaserBlock* group, int used, int filters, bool handsOver, int numSamples) noexcept
{
    using L = Registers<Arch>;
    using Batch = typename L::Batch;
    constexpr int size = L::size;

    const auto lanes = [&] (auto field) { return L::gather (group, used, field); };
    const Batch feedback = lanes ([] (const PhaserBlock& b) { return b.feedback; });
    const Batch dryGain = lanes ([] (const PhaserBlock& b) { return b.dryGain; });
    const Batch wetGain = lanes ([] (const PhaserBlock& b) { return b.wetGain; });
    const Batch level = lanes ([] (const PhaserBlock& b) { return b.level; });
    const Batch sign = lanes ([] (const PhaserBlock& b) { return b.sign; });
    Batch feedbackState = lanes ([] (const PhaserBlock& b) { return b.feedbackState; });
    Batch s1[maxPhaserFilters], s2[maxPhaserFilters];
    for (int k = 0; k < filters; ++k)
    {
        s1[k] = lanes ([k] (const PhaserBlock& b) { return b.s1[k]; });
        s2[k] = lanes ([k] (const PhaserBlock& b) { return b.s2[k]; });
    }

    const Batch zero (0.0f), one (1.0f);
    Batch clips = zero;
    auto restarted = zero != zero;

    // Each sample's inputs of all lanes side by side, a chunk at a time.
    constexpr int chunk = L::chunk;
    constexpr auto span = (size_t) (chunk * size);
    float in[span] {}, rho[span] {}, out[span];
    float b1[maxPhaserFilters][span] {};
    const auto interleave = [&] (float* to, const float* PhaserBlock::*from, int start, int length)
    {
        for (int k = 0; k < used; ++k)
            for (int i = 0; i < length; ++i)
                to[i * size + k] = (group[k].*from)[start + i];
    };

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int length = numSamples - start < chunk ? numSamples - start : chunk;
        interleave (in, &PhaserBlock::input, start, length);
        interleave (rho, &PhaserBlock::rho, start, length);
        for (int f = 0; f < filters; ++f)
            for (int k = 0; k < used; ++k)
                for (int i = 0; i < length; ++i)
                    b1[f][i * size + k] = group[k].b1[f][start + i];

        for (int i = 0; i < length; ++i)
        {
            const Batch x = Batch::load_unaligned (in + i * size);
            Batch v = x + feedbackState * feedback;
            const auto over = v > one;
            const auto under = v < -one;
            const auto notANumber = v != v;
            clips += xsimd::select (over || under || notANumber, one, zero);
            v = xsimd::select (over, one, xsimd::select (under, -one, xsimd::select (notANumber, zero, v)));

            const Batch r = Batch::load_unaligned (rho + i * size);
            Batch y = v;
            for (int f = 0; f < filters; ++f)
            {
                const Batch b = Batch::load_unaligned (b1[f] + i * size);
                const Batch yf = r * y + s1[f];
                s1[f] = L::flush (b * y - b * yf + s2[f]);
                s2[f] = L::flush (y - r * yf);
                y = yf;
            }

            const auto diverged = ! (xsimd::abs (y) <= Batch (3.40282347e38f));
            if (xsimd::any (diverged))
            {
                for (int f = 0; f < filters; ++f)
                {
                    s1[f] = xsimd::select (diverged, zero, s1[f]);
                    s2[f] = xsimd::select (diverged, zero, s2[f]);
                }
                y = xsimd::select (diverged, zero, y);
                restarted = restarted || diverged;
            }
            feedbackState = y;

            const Batch mixed = handsOver ? dryGain * x + (x + level * y) * wetGain
                                          : level * (dryGain * x + wetGain * (x + sign * y) * Batch (0.5f));
            mixed.store_unaligned (out + i * size);
        }

        for (int k = 0; k < used; ++k)
            for (int i = 0; i < length; ++i)
                group[k].output[start + i] = out[i * size + k];
    }

    const auto keep = [&] (const Batch& b, auto field) { L::scatter (b, group, used, field); };
    keep (feedbackState, [] (PhaserBlock& b) -> float& { return b.feedbackState; });
    for (int f = 0; f < filters; ++f)
    {
        keep (s1[f], [f] (PhaserBlock& b) -> float& { return b.s1[f]; });
        keep (s2[f], [f] (PhaserBlock& b) -> float& { return b.s2[f]; });
    }
    float counts[(size_t) size], restarts[(size_t) size];
    clips.store_unaligned (counts);
    xsimd::select (restarted, one, zero).store_unaligned (restarts);
    for (int k = 0; k < used; ++k)
    {
        group[k].clips += (int) counts[k];
        group[k].restarted = restarts[k] != 0.0f;
    }
}

template <class Arch>
void runPhasersOn (PhaserBlock* blocks, int count, int filters, bool handsOver, int numSamples) noexcept
{
    constexpr int size = Registers<Arch>::size;
    for (int first = 0; first < count; first += size)
        runPhaserGroup<Arch> (blocks + first, count - first < size ? count - first : size, filters, handsOver,
                              numSamples);
}

// One register's worth of wah ladders; the lanes past used run on silence and are dropped.
template <class Arch>
void runWahLadderGroup (WahLadderBlock* group, int used, int numSamples) noexcept
{
    using L = Registers<Arch>;
    using Batch = typename L::Batch;
    constexpr int size = L::size;

    const auto lanes = [&] (auto field) { return L::gather (group, used, field); };
    const Batch feedback = lanes ([] (const WahLadderBlock& b) { return b.feedback; });
    const Batch dryGain = lanes ([] (const WahLadderBlock& b) { return b.dryGain; });
    const Batch wetGain = lanes ([] (const WahLadderBlock& b) { return b.wetGain; });
    const Batch level = lanes ([] (const WahLadderBlock& b) { return b.level; });
    Batch lastCutoff = lanes ([] (const WahLadderBlock& b) { return b.lastCutoff; });
    Batch lastOut = lanes ([] (const WahLadderBlock& b) { return b.lastOut; });
    // The glide's samples left, counted down at every sample (below 0 once it ended):
    // whole numbers, exact in floats.
    Batch remaining = lanes ([] (const WahLadderBlock& b) { return b.rampCount > 0 ? (float) b.rampCount : 0.0f; });
    Batch c[3], delta[3], s[4];
    for (int k = 0; k < 3; ++k)
    {
        c[k] = lanes ([k] (const WahLadderBlock& b) { return b.c[k]; });
        delta[k] = lanes ([k] (const WahLadderBlock& b) { return b.delta[k]; });
    }
    for (int k = 0; k < 4; ++k)
        s[k] = lanes ([k] (const WahLadderBlock& b) { return b.s[k]; });

    const Batch zero (0.0f), one (1.0f), signBit (-0.0f), glideLength ((float) RampedSection::rampLength);
    const Batch perStep (1.0f / (float) RampedSection::rampLength);
    const Batch distance (moog_4PoleFilter::redesignDistance);

    // What each sample adds to the coefficients: the glide's step while it runs, else
    // -0, which leaves every value's bits as they are.
    Batch step[3];
    const auto takeSteps = [&]
    {
        for (int k = 0; k < 3; ++k)
            step[k] = xsimd::select (remaining > zero, delta[k], signBit);
    };
    takeSteps();

    // The steps of moog_4PoleFilter::stage.
    const auto stage = [&] (Batch x, Batch& state)
    {
        const Batch y = c[0] * x + state;
        state = L::flush (c[1] * x - c[2] * y);
        return y;
    };

    // moog_4PoleFilter::design for the lanes where redesign is set; out of line, built
    // for the baseline set.
    const auto designs = [&] (const Batch& f, const auto& redesign, Batch* target)
    {
        float cutoffs[(size_t) size], flags[(size_t) size];
        float b0[(size_t) size] {}, b1[(size_t) size] {}, a1[(size_t) size] {};
        f.store_unaligned (cutoffs);
        xsimd::select (redesign, one, zero).store_unaligned (flags);
        for (int k = 0; k < used; ++k)
            if (flags[k] != 0.0f)
            {
                const auto d = moog_4PoleFilter::design (cutoffs[k]);
                b0[k] = d.b0;
                b1[k] = d.b1;
                a1[k] = d.a1;
            }
        target[0] = Batch::load_unaligned (b0);
        target[1] = Batch::load_unaligned (b1);
        target[2] = Batch::load_unaligned (a1);
    };

    constexpr int chunk = L::chunk;
    constexpr auto span = (size_t) (chunk * size);
    float in[span] {}, cutoff[span] {}, out[span];
    const auto interleave = [&] (float* to, const float* from, int k, int start, int length)
    {
        for (int i = 0; i < length; ++i)
            to[i * size + k] = from[start + i];
    };

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int length = numSamples - start < chunk ? numSamples - start : chunk;
        for (int k = 0; k < used; ++k)
        {
            interleave (in, group[k].input, k, start, length);
            interleave (cutoff, group[k].cutoff, k, start, length);
        }

        for (int i = 0; i < length; ++i)
        {
            // setCutoff: a glide toward the new design, unless none of its steps changes a bit.
            const Batch f = Batch::load_unaligned (cutoff + i * size);
            const auto redesign = ! (xsimd::abs (f - lastCutoff) < distance);
            if (xsimd::any (redesign))
            {
                Batch target[3];
                designs (f, redesign, target);
                auto changes = zero != zero;
                for (int k = 0; k < 3; ++k)
                {
                    const Batch newDelta = (target[k] - c[k]) * perStep;
                    const Batch stepped = c[k] + newDelta;
                    const auto signFlips = (((stepped ^ c[k]) & signBit) | one) < zero;
                    changes = changes || stepped != c[k] || signFlips;
                    delta[k] = xsimd::select (redesign, newDelta, delta[k]);
                }
                remaining = xsimd::select (redesign, xsimd::select (changes, glideLength, zero), remaining);
                lastCutoff = xsimd::select (redesign, f, lastCutoff);
                takeSteps();
            }

            for (int k = 0; k < 3; ++k)
                c[k] = c[k] + step[k];
            remaining = remaining - one;
            if (xsimd::any (remaining == zero))
                takeSteps();

            // std::clamp's limits, which pass a NaN on: x86's max and min give their
            // second operand where one is a NaN, NEON's give the NaN.
            const Batch x = Batch::load_unaligned (in + i * size);
            const Batch v = xsimd::min (one, xsimd::max (-one, x - feedback * lastOut));
            lastOut = stage (stage (stage (stage (v, s[0]), s[1]), s[2]), s[3]);
            (level * (dryGain * x + wetGain * lastOut)).store_unaligned (out + i * size);
        }

        for (int k = 0; k < used; ++k)
            for (int i = 0; i < length; ++i)
                group[k].output[start + i] = out[i * size + k];
    }

    const auto keep = [&] (const Batch& b, auto field) { L::scatter (b, group, used, field); };
    keep (lastCutoff, [] (WahLadderBlock& b) -> float& { return b.lastCutoff; });
    keep (lastOut, [] (WahLadderBlock& b) -> float& { return b.lastOut; });
    for (int k = 0; k < 3; ++k)
    {
        keep (c[k], [k] (WahLadderBlock& b) -> float& { return b.c[k]; });
        keep (delta[k], [k] (WahLadderBlock& b) -> float& { return b.delta[k]; });
    }
    for (int k = 0; k < 4; ++k)
        keep (s[k], [k] (WahLadderBlock& b) -> float& { return b.s[k]; });
    float counts[(size_t) size];
    xsimd::max (remaining, zero).store_unaligned (counts);
    for (int k = 0; k < used; ++k)
        group[k].rampCount = (int) counts[k];
}

template <class Arch>
void runWahLaddersOn (WahLadderBlock* blocks, int count, int numSamples) noexcept
{
    constexpr int size = Registers<Arch>::size;
    for (int first = 0; first < count; first += size)
        runWahLadderGroup<Arch> (blocks + first, count - first < size ? count - first : size, numSamples);
}

// Instantiates every kernel for Arch.
#define QUILLFEN_LANES_FOR(Arch)                                                           \
    template void sinesOn<Arch> (const float*, float*, int) noexcept;                      \
    template void cosOfScaledTurnsOn<Arch> (float, const float*, float*, int) noexcept;    \
    template void sweepFactorsOn<Arch> (float, float, const float*, float*, int) noexcept; \
    template void splitBandsOn<Arch> (BandSplit*, int, int) noexcept;                      \
    template void runPhasersOn<Arch> (PhaserBlock*, int, int, bool, int) noexcept;         \
    template void runWahLaddersOn<Arch> (WahLadderBlock*, int, int) noexcept;
} // namespace lanes
