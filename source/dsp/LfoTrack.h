#pragma once

#include "dsp/FastTrig.h"
#include "dsp/LFO.h"
#include "dsp/Lanes.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

// One LFO's values for a block. When nothing retunes the LFO within the block they
// are rendered in one pass at its start; otherwise, and once they run out, each
// value comes from the LFO as it is asked for. Either way the LFO gives the same values.
class LfoTrack
{
public:
    // Sizes the buffer for blocks of up to maxBlockSize samples; off the audio thread.
    void prepare (int maxBlockSize)
    {
        if ((int) values.size() < maxBlockSize)
            values.resize ((size_t) maxBlockSize);
    }

    // How the owner uses the LFO's values in the coming block.
    enum class Use
    {
        eachAsked, // retuned within the block or not run every sample: no rendering ahead
        all,       // every value
        lastOnly   // only the block's last value; those of a lone sine before it read as 0
    };

    // One track's start of a block: see startBlocks.
    struct Start
    {
        LfoTrack& track;
        LFO& lfo;
        Use use;
    };

    // Before a block of n samples in which the owner asks lfo for one value per sample.
    void startBlock (LFO& lfo, int n, Use use) noexcept { startBlocks ({ { *this, lfo, use } }, n); }

    // startBlock for several tracks at once; the lone sines among their LFOs step their
    // phases four at a time, side by side.
    static void startBlocks (std::initializer_list<Start> starts, int n) noexcept
    {
        LfoTrack* tracks[4];
        bool lastOnly[4];
        LFO* lfos[4];
        float* phases[4];
        int grouped = 0;

        const auto renderGroup = [&]
        {
            LFO::stepLoneSinePhases (lfos, phases, grouped, n);
            for (int k = 0; k < grouped; ++k)
                tracks[k]->sinesOfPhases (lastOnly[k]);
            grouped = 0;
        };

        for (const auto& start : starts)
        {
            auto& track = start.track;
            track.index = 0;
            track.count = start.use != Use::eachAsked && n <= (int) track.values.size() ? n : 0;

            if (track.count == 0)
                continue;

            if (start.lfo.rendersLoneSine())
            {
                tracks[grouped] = &track;
                lastOnly[grouped] = start.use == Use::lastOnly;
                lfos[grouped] = &start.lfo;
                phases[grouped] = track.values.data();
                if (++grouped == 4)
                    renderGroup();
            }
            else
            {
                start.lfo.render (track.values.data(), track.count);
            }
        }

        if (grouped > 0)
            renderGroup();
    }

    // Drops values rendered ahead, for when the LFO's phase is set from outside.
    void clear() noexcept { index = count = 0; }

    // Moves k values on without reading them, for an owner that wants only a later one.
    void skip (LFO& lfo, int k) noexcept
    {
        if (k <= 0)
            return;

        const int rendered = k < count - index ? k : count - index;
        index += rendered;
        for (int i = rendered; i < k; ++i)
            lfo.getNextOutSample();
    }

    float next (LFO& lfo) noexcept { return index < count ? values[(size_t) index++] : lfo.getNextOutSample(); }

    // The next n values into out, as n calls of next would give them.
    void takeInto (LFO& lfo, float* out, int n) noexcept
    {
        const int rendered = n < count - index ? n : count - index;
        std::copy_n (values.begin() + index, rendered, out);
        index += rendered;
        for (int i = rendered; i < n; ++i)
            out[i] = lfo.getNextOutSample();
    }

private:
    // The rendered phases become the values: sines, or for lastOnly the last sine after zeros.
    void sinesOfPhases (bool lastOnly) noexcept
    {
        if (! lastOnly)
        {
            lanes::sines (values.data(), values.data(), count);
            return;
        }

        values[(size_t) count - 1] = fasttrig::sin (values[(size_t) count - 1]);
        std::fill_n (values.begin(), count - 1, 0.0f);
    }

    std::vector<float> values;
    int index = 0, count = 0;
};
