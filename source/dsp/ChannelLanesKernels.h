#pragma once

// The lane kernels of ChannelLanes.h, included by one source file per instruction set,
// each compiled for its set and instantiating the kernels for it. Everything here is a
// template of the set: code shared between the files (std::min, say) could reach a CPU
// without AVX2 in the AVX2 file's build of it.

#include "dsp/ChannelLanes.h"

#include <xsimd/xsimd.hpp>

namespace channelLanes
{
template <class Arch>
struct Lanes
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

// One register's worth of channels; the lanes past used run on silence and are dropped.
template <class Arch>
void splitBandGroup (BandSplit* group, int used, int numSamples) noexcept
{
    using L = Lanes<Arch>;
    using Batch = typename L::Batch;
    constexpr int size = L::size;

    const auto lanes = [&] (auto field) { return L::gather (group, used, field); };
    const Batch lb0 = lanes ([] (const BandSplit& b) { return b.lowpass.c.b0; });
    const Batch lb1 = lanes ([] (const BandSplit& b) { return b.lowpass.c.b1; });
    const Batch la1 = lanes ([] (const BandSplit& b) { return b.lowpass.c.a1; });
    const Batch hb0 = lanes ([] (const BandSplit& b) { return b.highpass.c.b0; });
    const Batch hb1 = lanes ([] (const BandSplit& b) { return b.highpass.c.b1; });
    const Batch hb2 = lanes ([] (const BandSplit& b) { return b.highpass.c.b2; });
    const Batch ha1 = lanes ([] (const BandSplit& b) { return b.highpass.c.a1; });
    const Batch ha2 = lanes ([] (const BandSplit& b) { return b.highpass.c.a2; });
    Batch ls0 = lanes ([] (const BandSplit& b) { return b.lowpass.s[0]; });
    Batch ls1 = lanes ([] (const BandSplit& b) { return b.lowpass.s[1]; });
    Batch ls2 = lanes ([] (const BandSplit& b) { return b.lowpass.s[2]; });
    Batch ls3 = lanes ([] (const BandSplit& b) { return b.lowpass.s[3]; });
    Batch hs1 = lanes ([] (const BandSplit& b) { return b.highpass.s1; });
    Batch hs2 = lanes ([] (const BandSplit& b) { return b.highpass.s2; });

    // The steps of moog_4PoleFilter::RestingStages and FilterSection::process.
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
    keep (hs1, [] (BandSplit& b) -> float& { return b.highpass.s1; });
    keep (hs2, [] (BandSplit& b) -> float& { return b.highpass.s2; });
}

template <class Arch>
void splitBandsOn (BandSplit* splits, int count, int numSamples) noexcept
{
    constexpr int size = Lanes<Arch>::size;
    for (int first = 0; first < count; first += size)
        splitBandGroup<Arch> (splits + first, count - first < size ? count - first : size, numSamples);
}

// Instantiates every kernel for Arch.
#define QUILLFEN_CHANNEL_LANES_FOR(Arch) \
    template void splitBandsOn<Arch> (BandSplit*, int, int) noexcept;
} // namespace channelLanes
