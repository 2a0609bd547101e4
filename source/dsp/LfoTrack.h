#pragma once

#include "dsp/LFO.h"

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
        lastOnly   // only the block's last value; the others read as 0
    };

    // Before a block of n samples in which the owner asks lfo for one value per sample.
    void startBlock (LFO& lfo, int n, Use use) noexcept
    {
        index = 0;
        count = use != Use::eachAsked && n <= (int) values.size() ? n : 0;
        if (use == Use::lastOnly)
            lfo.renderLast (values.data(), count);
        else
            lfo.render (values.data(), count);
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

private:
    std::vector<float> values;
    int index = 0, count = 0;
};
