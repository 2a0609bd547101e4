/*
 * Drives the processor with settings and inputs far from ordinary use and checks that the output
 * stays finite; the random test also checks the limit of 1 and that rendering allocates no memory.
 * Each test runs once for every value of Routings, which the fixture's setRouting turns into
 * OutDest parameters. The tests fill their blocks by hand and call processBlock themselves,
 * because they need varying lengths, single bad samples or a count around just that call.
 */
#include "engine/EngineFixture.h"
#include "support/AllocationCounter.h"

#include <random>

namespace
{
// How a run sets the OutDest parameters.
enum class Routings
{
    series,   // every effect feeds the next
    parallel, // every effect feeds the main output
    random    // drawn afresh from the offered codes with every change of settings
};

constexpr int outDestCodes[] { OutDest::mainOutput, OutDest::intoChorus, OutDest::intoTremolo, OutDest::intoPhaser };

// Lets the random sweep skip the destinations, which belong to setRouting; otherwise the series
// and parallel runs would lose their routing.
bool isOutDest (int index)
{
    return std::any_of (std::begin (effectParameters), std::end (effectParameters),
                        [index] (const auto& effect) { return effect.outDest == index; });
}
} // namespace

class EngineRobustness : public EngineFixture, public ::testing::WithParamInterface<Routings>
{
protected:
    // The fixed seed and a new fixture per test repeat the same draws on every run, so a failing
    // round can be reproduced. The distributions may still give other numbers with another
    // standard library.
    std::mt19937 random { 7 };

    void setRouting()
    {
        switch (GetParam())
        {
            case Routings::series: processor->setRoutingSerial(); break;
            case Routings::parallel: processor->setRoutingParallel(); break;
            case Routings::random:
                // The bounds of the distribution are inclusive, so 3 is the last index of
                // outDestCodes and has to change with its length.
                for (const auto& effect : effectParameters)
                    set (effect.outDest, (float) outDestCodes[std::uniform_int_distribution<size_t> (0, 3) (random)]);
                break;
        }
    }
};

TEST_P (EngineRobustness, RandomSettingsStayFiniteBoundedAndAllocationFree)
{
    // Every layout shape of the channel plan, with and without a sidechain; the source
    // selectors stay put because some of them open the system MIDI input.
    const struct { int in, out, sidechain; } layouts[] { { 2, 2, 0 }, { 1, 2, 1 }, { 4, 4, 0 }, { 2, 6, 2 }, { 16, 16, 0 } };
    const int skipped[] { ParamIndex::Mod1Source, ParamIndex::Mod2Source, ParamIndex::Wah_Src };

    for (const auto& l : layouts)
    {
        freshLayout (l.in, l.out, l.sidechain, 512);
        auto block = makeBlock (512);
        juce::MidiBuffer midi;
        int allocations = 0;

        for (int round = 0; round < 24; ++round)
        {
            for (const auto& [index, def] : sParameterDefs)
                if (std::find (std::begin (skipped), std::end (skipped), index) == std::end (skipped) && ! isOutDest (index))
                    set (index, std::uniform_real_distribution<float> (def.minValue, def.maxValue) (random));
            setRouting();

            for (int b = 0; b < 4; ++b)
            {
                // Lengths vary between 1 and the 512 samples the processor was prepared for, and
                // never exceed them.
                const int n = std::uniform_int_distribution<int> (1, 512) (random);
                // The last argument keeps the memory obtained for 512 samples. The old contents
                // are not preserved, so the loop below refills every channel, sidechain included.
                block.setSize (block.getNumChannels(), n, false, false, true);
                for (int c = 0; c < block.getNumChannels(); ++c)
                    for (int i = 0; i < n; ++i)
                        block.setSample (c, i, std::uniform_real_distribution<float> (-1.0f, 1.0f) (random));

                // Created after the block is filled and read before the assertions, so that only
                // allocations made during processBlock are counted.
                ScopedAllocationCounter counter;
                processor->processBlock (block, midi);
                allocations += counter.getCount();

                for (int c = 0; c < l.out; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        const float v = block.getSample (c, i);
                        ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f)
                            << v << " at " << l.in << " in, " << l.out << " out, round " << round << ", channel " << c << ", sample " << i;
                    }
            }
        }
        EXPECT_EQ (allocations, 0) << l.in << " in, " << l.out << " out";
    }
}

TEST_P (EngineRobustness, ANonFiniteInputSampleLeavesNoTrace)
{
    layout (2, 2, 0, 256);
    setRouting();
    for (const auto& effect : effectParameters)
        set (effect.on, 1.0f);
    // Strong feedback is the hard case: a NaN that got into the delay line would keep coming round
    // and spoil every later block.
    set (ParamIndex::Chorus_FeedbackAm, 80.0f);

    auto block = makeBlock (256);
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                block.setSample (c, i, 0.3f * std::sin (0.02f * (float) (b * 256 + i)));
        // One NaN on the left in block 10 and one infinity on the right in block 12; each is a
        // single sample amid an ordinary sine.
        if (b == 10)
            block.setSample (0, 17, std::numeric_limits<float>::quiet_NaN());
        if (b == 12)
            block.setSample (1, 3, std::numeric_limits<float>::infinity());

        processor->processBlock (block, midi);
        // Checking starts at block 13, the first after both bad samples, and covers the remaining
        // 27 blocks.
        if (b > 12)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << "block " << b << ", channel " << c;
        }
    }
}

TEST_P (EngineRobustness, ExtremeInputsAndSampleRatesGiveFiniteOutput)
{
    // Rates outside 8 to 384 kHz run as the nearest end.
    const struct { double rate; float amplitude, inGainDb; } cases[] {
        { 48000.0, 3.0e38f, 0.0f }, { 48000.0, 1.0e30f, 30.0f }, { 48000.0, 3.0f, 30.0f },
        { 1.0, 0.5f, 0.0f }, { 100.0, 0.5f, 0.0f }, { 8000.0, 0.5f, 0.0f }, { 384000.0, 0.5f, 0.0f }, { 1.0e6, 0.5f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Calls prepare directly and not layout, so numIn and numOut stay 0 and the run helpers
        // cannot be used here.
        prepare (2, 2, 0, c.rate, 256);
        setRouting();
        for (const auto& effect : effectParameters)
            set (effect.on, 1.0f);
        set (ParamIndex::Chorus_FeedbackAm, 80.0f);
        set (ParamIndex::Phaser_FeedbackAm, 100.0f);
        set (ParamIndex::InGain, c.inGainDb);

        auto block = makeBlock (256);
        juce::MidiBuffer midi;
        for (int b = 0; b < 40; ++b)
        {
            // The second channel is shifted by one radian, so the two inputs differ. The largest
            // amplitude, 3.0e38, lies just below the float maximum of about 3.4e38, so adding two
            // such samples can already overflow to infinity.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    block.setSample (ch, i, c.amplitude * std::sin (0.3f * (float) (b * 256 + i) + (float) ch));
            processor->processBlock (block, midi);
            // Unlike the test with bad samples, this one checks from the first block on, since
            // each input sample is itself finite.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (ch, i)))
                        << c.rate << " Hz, amplitude " << c.amplitude << ", block " << b << ", channel " << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Routings, EngineRobustness,
                          ::testing::Values (Routings::series, Routings::parallel, Routings::random),
                          [] (const auto& routing)
                          {
                              // Names the three runs in the test output. GoogleTest needs these
                              // names to be unique and free of spaces; Random is returned after
                              // the switch so that every path yields a name.
                              switch (routing.param)
                              {
                                  case Routings::series: return "Series";
                                  case Routings::parallel: return "Parallel";
                                  case Routings::random: break;
                              }
                              return "Random";
                          });
