/*
 * Checks the filters numerically in three ways: designed coefficients against independent numbers,
 * steady-state gain through gainDbAt, and the sample-level rules for glides, flushing and block
 * processing. A filter under test is usually wrapped as a SampleProcess, or driven directly where
 * its internals are inspected. Setting a design only starts a ramp of RampedSection::rampLength
 * samples towards it, so a test that wants the final response must first run that many samples
 * through the filter. Test tables hold factories or parameters rather than filters, so no state
 * passes from one case to the next.
 */
#include "dsp/Filters.h"
#include "dsp/FilterResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// std::function needs a copyable callable, so the filter lives behind a shared_ptr. Copies of the
// returned process therefore share one filter state: gainDbAt takes its process by value, yet
// advances the same filter.
template <typename Filter, typename Setup>
SampleProcess makeProcess (Setup setup)
{
    auto filter = std::make_shared<Filter>();
    setup (*filter);
    return [filter] (float x) { return filter->process (x); };
}

// The returned process still has its fade-in from zero ahead of it. The 8192 settling samples of
// gainDbAt cover those 1024 samples, and other callers must run them out themselves.
SampleProcess smoothIIR (int type, float f, float q)
{
    return makeProcess<smooth_IIR_filter> ([=] (auto& filter) { filter.setCutOff (type, f, q); });
}

SampleProcess moog (float cutoff)
{
    return makeProcess<moog_4PoleFilter> ([=] (auto& filter) { filter.setCutoff (cutoff); });
}

// The tolerance is absolute, so it says little about coefficients of its own size. The feedback
// terms follow the sign convention y = b0·x + ... - a1·y1 - a2·y2, so a stable low-pass at a low
// frequency has a1 near -2.
void expectCoefficientsNear (const FilterCoefficients& actual, const FilterCoefficients& expected, float tolerance)
{
    EXPECT_NEAR (actual.b0, expected.b0, tolerance);
    EXPECT_NEAR (actual.b1, expected.b1, tolerance);
    EXPECT_NEAR (actual.b2, expected.b2, tolerance);
    EXPECT_NEAR (actual.a1, expected.a1, tolerance);
    EXPECT_NEAR (actual.a2, expected.a2, tolerance);
}
} // namespace

// Designs at clamped frequencies, against the design formulas evaluated independently.
TEST (FilterDesign, MatchesFormulasAtClampedFrequencies)
{
    struct Case
    {
        int type;
        float f, q;
        FilterCoefficients expected;
    };

    // The clamp shows in the numbers: low-pass and high-pass at 0.6 share a1 = 1.56101808 and a2 =
    // 0.641351538, as both are designed for 0.45. Each row can be checked by hand: a low-pass has
    // gain 1 at DC, so 4·0.800592403 equals 1 + a1 + a2 = 3.20237.
    const Case cases[] = {
        // f above 0.45 designs for 0.45, far below 0.00125 for 0.00125
        { lowPassType, 0.6f, 0.0f, { 0.800592403f, 1.60118481f, 0.800592403f, 1.56101808f, 0.641351538f } },
        { lowPassType, 1e-06f, 0.0f, { 1.53360084e-05f, 3.06720167e-05f, 1.53360084e-05f, -1.98889291f, 0.98895425f } },
        { lowPassType, 0.1f, 0.0f, { 0.0674552739f, 0.134910548f, 0.0674552739f, -1.1429805f, 0.412801598f } },
        { highPassType, 0.6f, 0.0f, { 0.0200833656f, -0.0401667311f, 0.0200833656f, 1.56101808f, 0.641351538f } },
        { highPassType, 0.00625f, 0.0f, { 0.972613898f, -1.9452278f, 0.972613898f, -1.94447766f, 0.945977936f } },
        // band-pass: below 0.002 the angle of 0.002, q = 0 designs Q = 0.1
        { bandPassType, 1e-06f, 0.0f, { 0.0591159335f, 0.0f, -0.0591159335f, -1.88161956f, 0.881768133f } },
        { bandPassType, 0.0015f, 1.0f, { 0.00624379008f, 0.0f, -0.00624379008f, -1.98735549f, 0.98751242f } },
        { bandPassType, 0.1f, 2.0f, { 0.128119609f, 0.0f, -0.128119609f, -1.41073211f, 0.743760782f } },
        // any unknown type id is a band-pass
        { 7, 0.6f, 0.5f, { 0.236067977f, 0.0f, -0.236067977f, 1.45308506f, 0.527864045f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " f " << c.f << " q " << c.q);
        expectCoefficientsNear (designIIR (c.type, c.f, c.q), c.expected, 2e-6f);
    }
}

// Each stage has gain g = 4.8·cutoff, limited to 1, and a pole at 1 - g. For 0.1, g = 0.48, so b0
// = 0.48/1.3, b1 = 0.3·b0 and a1 = -0.52, which gives 0.48/0.48 = 1 at DC.
TEST (FilterDesign, MoogCutoffSetsOnePolePrototype)
{
    struct Case
    {
        float cutoff;
        FilterCoefficients expected;
    };

    const Case cases[] = {
        // from 1/4.8 upward the pole sits at 0: a two-tap FIR per stage
        { 0.25f, { 1.0f / 1.3f, 0.3f / 1.3f, 0.0f, 0.0f, 0.0f } },
        { 0.1f, { 0.48f / 1.3f, 0.3f * 0.48f / 1.3f, 0.0f, -0.52f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        moog_4PoleFilter filter;
        filter.setCutoff (c.cutoff);
        SCOPED_TRACE (c.cutoff);
        // The prototype holds the target as soon as setCutoff returns, so no samples have to run
        // here; glide.section would still be on its way.
        expectCoefficientsNear (filter.prototype, c.expected, 1e-6f);
    }
}

TEST (FilterResponse, MagnitudeAtChosenFrequencies)
{
    struct Case
    {
        const char* name;
        // A factory instead of a ready process, so that each row measures a new filter with empty
        // states.
        std::function<SampleProcess()> make;
        double f, expectedDb, toleranceDb;
    };

    // The bilinear transform bends the frequency axis, which makes the octave steeper than an
    // analogue filter's 12.3 dB: tan(0.2π)/tan(0.1π) = 2.236, and 10·log10(1 + 2.236^4) =
    // 10·log10(26) = 14.15 dB. The ladder's loss at its cut-off is four equal stages of about 4.2
    // dB, not 3 dB in total.
    const Case cases[] = {
        { "low-pass passband", [] { return smoothIIR (lowPassType, 0.1f, 0.0f); }, 0.01, 0.0, 0.05 },
        { "low-pass cut-off", [] { return smoothIIR (lowPassType, 0.1f, 0.0f); }, 0.1, -3.01, 0.05 },
        { "low-pass octave above", [] { return smoothIIR (lowPassType, 0.1f, 0.0f); }, 0.2, -14.15, 0.1 },
        { "high-pass cut-off", [] { return smoothIIR (highPassType, 0.1f, 0.0f); }, 0.1, -3.01, 0.05 },
        { "high-pass passband", [] { return smoothIIR (highPassType, 0.1f, 0.0f); }, 0.4, 0.0, 0.05 },
        { "band-pass peak is 0 dB", [] { return smoothIIR (bandPassType, 0.1f, 2.0f); }, 0.1, 0.0, 0.05 },
        { "band-pass octave below", [] { return smoothIIR (bandPassType, 0.1f, 2.0f); }, 0.05, -10.33, 0.1 },
        { "all-pass low", [] { return makeProcess<allPassFilter> ([] (auto&) {}); }, 0.02, 0.0, 0.02 },
        { "all-pass high", [] { return makeProcess<allPassFilter> ([] (auto&) {}); }, 0.35, 0.0, 0.02 },
        { "moog near DC", [] { return moog (0.01f); }, 0.001, -0.28, 0.05 },
        { "moog at its cut-off", [] { return moog (0.01f); }, 0.01, -16.81, 0.1 },
        { "moog FIR near Nyquist", [] { return moog (0.25f); }, 0.49, -21.47, 0.1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (gainDbAt (c.make(), c.f), c.expectedDb, c.toleranceDb);
    }
}

TEST (FilterGlide, UndesignedFilterPassesThenFadesInFromZero)
{
    smooth_IIR_filter filter;
    // Before its first design the section is inactive and hands the input through unchanged.
    EXPECT_EQ (filter.process (0.7f), 0.7f);

    filter.setCutOff (lowPassType, 0.1f, 0.0f);
    // The glide starts from all-zero coefficients, so the output drops from full level to almost
    // nothing. One step of 1024 brings b0 to only 0.0675/1024, about 6.6e-5, well under the limit.
    EXPECT_LT (std::abs (filter.process (1.0f)), 1e-3f);

    // Starts at 1 because the check above already used one sample of the ramp.
    for (int i = 1; i < RampedSection::rampLength; ++i)
        filter.process (1.0f);

    EXPECT_EQ (filter.glide.rampCount, 0);
    // The ramp adds up 1024 rounded steps, so it ends near the design and not exactly on it.
    expectCoefficientsNear (filter.glide.section.c, designButterworth (lowPassType, 0.1f), 1e-4f);
}

// Retargeting every block to an unchanged design must come to rest once the
// steps round away, and leave the coefficients bit for bit where they were.
TEST (FilterGlide, RepeatedGlideToTheSameTargetComesToRest)
{
    RampedSection ramped;
    const auto target = designButterworth (highPassType, 300.0f / 48000.0f);

    int glides = 0;
    // Each pass runs one glide to its end and then asks for the same target again, which corrects
    // what rounding left over. The bound of 64 keeps a glide that never settles from hanging the
    // test: the count would then still be above 0 and the assertion below fails.
    for (ramped.glideTo (target); ramped.rampCount > 0 && glides < 64; ramped.glideTo (target), ++glides)
        while (ramped.rampCount > 0)
            ramped.stepRamp();

    ASSERT_EQ (ramped.rampCount, 0);
    const auto rested = ramped.section.c;
    ramped.glideTo (target);
    // Stepping a ramp that is at rest must change nothing, neither the count nor a coefficient.
    ramped.stepRamp();
    EXPECT_EQ (ramped.rampCount, 0);
    // Compares bytes because == would accept a zero whose sign had changed.
    EXPECT_EQ (std::memcmp (&rested, &ramped.section.c, sizeof rested), 0);
    expectCoefficientsNear (ramped.section.c, target, 1e-4f);

    // A section at rest must still respond to a really different target, with a full-length ramp.
    ramped.glideTo (designButterworth (highPassType, 0.02f));
    EXPECT_EQ (ramped.rampCount, RampedSection::rampLength);
}

TEST (FilterGlide, MoogStartsGlidingFromZeroToItsPrototype)
{
    moog_4PoleFilter filter;

    EXPECT_TRUE (filter.glide.section.active);
    EXPECT_EQ (filter.glide.rampCount, RampedSection::rampLength);
    // delta[0] is the step of b0, here from 0 to the prototype's 1/1.3.
    EXPECT_FLOAT_EQ (filter.glide.delta[0], (1.0f / 1.3f) / 1024.0f);

    // The signal passes four stages that have each barely opened: (0.769/1024)^4 is about 3e-13.
    EXPECT_LT (std::abs (filter.process (1.0f)), 1e-10f);

    // only the stages in use run
    for (int i = 0; i < RampedSection::rampLength; ++i)
        filter.process (1.0f);
    // The last stage in use has received signal, while the state just behind it is still
    // untouched.
    EXPECT_NE (filter.states[filter.nStages - 1], 0.0f);
    EXPECT_EQ (filter.states[filter.nStages], 0.0f);
}

// The dead band lies between 9e-6 and 2e-5, in both directions. An ignored change also leaves
// lastCutoff as it was, while an accepted one replaces it.
TEST (FilterGlide, MoogIgnoresCutoffChangesBelowHysteresis)
{
    struct Case
    {
        float change;
        bool glides;
    };

    const Case cases[] = { { 5e-6f, false }, { -9e-6f, false }, { 2e-5f, true }, { -2e-5f, true } };

    for (const auto& c : cases)
    {
        moog_4PoleFilter filter;
        filter.setCutoff (0.1f);

        // Runs out the first glide, so that a nonzero rampCount below can only come from the
        // second setCutoff.
        for (int i = 0; i < RampedSection::rampLength; ++i)
            filter.process (0.0f);

        filter.setCutoff (0.1f + c.change);
        SCOPED_TRACE (c.change);
        EXPECT_EQ (filter.glide.rampCount > 0, c.glides);
        EXPECT_EQ (filter.lastCutoff == 0.1f, ! c.glides);
    }
}

TEST (FilterGlide, MoogAboveQuarterIsFiveTapImpulseResponse)
{
    moog_4PoleFilter filter;

    // The start-up prototype has no pole, so the ladder is tested without setting a cutoff. Zeros
    // finish the glide and leave the states empty, so the response holds nothing but the impulse.
    for (int i = 0; i < 2 * RampedSection::rampLength; ++i)
        filter.process (0.0f);

    std::vector<float> response;
    response.push_back (filter.process (1.0f));

    for (int i = 0; i < 8; ++i)
        response.push_back (filter.process (0.0f));

    // ((1 + 0.3 z^-1) / 1.3)^4
    const auto g = std::pow (1.0f / 1.3f, 4.0f);
    // The factors are the binomial terms 4·0.3, 6·0.3^2, 4·0.3^3 and 0.3^4. With the leading 1
    // they sum to 2.8561 = 1.3^4, so the taps add up to 1. Past the fifth tap nothing may follow,
    // since there is no feedback.
    const float expected[] = { g, g * 1.2f, g * 0.54f, g * 0.108f, g * 0.0081f, 0, 0, 0, 0 };

    for (size_t i = 0; i < response.size(); ++i)
        EXPECT_NEAR (response[i], expected[i], 1e-5f) << "tap " << i;
}

// States of 1e-8 or less are flushed, so after an impulse the output never
// holds a tiny value: it ends in exact zeros.
TEST (FilterFlush, SilenceDecaysToExactZeros)
{
    struct Case
    {
        const char* name;
        std::function<SampleProcess()> make;
    };

    const Case cases[] = {
        { "butterworth section", [] { return smoothIIR (lowPassType, 0.02f, 0.0f); } },
        { "band-pass section", [] { return smoothIIR (bandPassType, 0.05f, 5.0f); } },
        { "moog ladder", [] { return moog (0.005f); } },
        { "all-pass cascade", [] { return makeProcess<allPassFilter> ([] (auto&) {}); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto process = c.make();

        // The impulse waits until sample 2048, when the 1024-sample glide is over, and so meets
        // the final coefficients.
        for (int i = 0; i < 4096; ++i)
            process (i == 2048 ? 1.0f : 0.0f);

        int tinyValues = 0;
        float last = 1.0f;

        for (int i = 0; i < 48000; ++i)
        {
            last = process (0.0f);

            // Counts outputs that are tiny but not zero, so a decay that lingers below the
            // threshold fails even if it reaches zero later.
            if (last != 0.0f && std::abs (last) <= 1e-8f)
                ++tinyValues;
        }

        EXPECT_EQ (tinyValues, 0);
        EXPECT_EQ (last, 0.0f);
    }
}

TEST (FilterFlush, SectionFlushesStatesAtOrBelowThreshold)
{
    FilterSection section;
    section.setCoefficients ({ 1.0f, 0.0f, 0.0f, -0.5f, 0.0f });
    // Sets the state directly so that the next one lands exactly on the threshold. Halving a float
    // is exact, so 2e-8 becomes 1e-8 and shows that the limit itself is flushed too.
    section.s1 = 2e-8f;

    // y = 2e-8, s1 = 0.5 * y = 1e-8: flushed
    EXPECT_FLOAT_EQ (section.process (0.0f), 2e-8f);
    EXPECT_EQ (section.s1, 0.0f);
    EXPECT_EQ (section.process (0.0f), 0.0f);
}

TEST (FilterAllPass, ResetClearsStatesAndKeepsCoefficients)
{
    allPassFilter filter;
    // The numerator is the denominator (1, -1.2, 0.9) in reverse order, which makes the section
    // all-pass. The prototype and nStages must be set before setCoefficients, which copies the
    // prototype to the stages in use.
    filter.prototype = { 0.9f, -1.2f, 1.0f, -1.2f, 0.9f };
    filter.nStages = 1;
    filter.setCoefficients();

    for (int i = 0; i < 100; ++i)
        filter.process (1.0f);

    filter.reset();

    EXPECT_EQ (filter.stages[0].s1, 0.0f);
    EXPECT_EQ (filter.stages[0].s2, 0.0f);
    EXPECT_EQ (filter.stages[0].c.b0, 0.9f);
    // with one stage in use the next stage's start-up coefficients stay untouched
    EXPECT_EQ (filter.stages[1].c.b0, -0.5f);
    // With cleared states the first output is b0 times the input; anything left from the 100
    // samples would shift it.
    EXPECT_FLOAT_EQ (filter.process (1.0f), 0.9f);
}

// A block through processInto leaves the same samples, states and glide as the
// same block sample by sample: gliding, at rest and switched off.
TEST (FilterBlock, ProcessIntoMatchesSampleBySample)
{
    struct Case
    {
        const char* name;
        bool designed;
        int settleSamples;
    };
    // The block of 700 samples is shorter than the 1024-sample ramp, so the gliding case stays in
    // its glide throughout and ends with samples still to go.
    const Case cases[] = { { "gliding", true, 0 }, { "at rest", true, 2 * RampedSection::rampLength }, { "off", false, 0 } };

    std::vector<float> in (700);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin (0.05f * (float) i) + ((i % 7) == 0 ? 0.5f : 0.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RampedSection a;
        if (c.designed)
            a.glideTo (designButterworth (highPassType, 0.01f));
        for (int i = 0; i < c.settleSamples; ++i)
            a.process (0.25f);
        // Copied after settling and before either one sees the block, so both start from the same
        // states and ramp position.
        auto b = a;

        std::vector<float> byBlock (in.size()), bySample (in.size());
        a.processInto (in.data(), byBlock.data(), (int) in.size());
        for (size_t i = 0; i < in.size(); ++i)
            bySample[i] = b.process (in[i]);

        // Bitwise equality is required: the block form may be faster but must not round
        // differently.
        EXPECT_EQ (0, std::memcmp (byBlock.data(), bySample.data(), in.size() * sizeof (float)));
        EXPECT_EQ (a.section.s1, b.section.s1);
        EXPECT_EQ (a.section.s2, b.section.s2);
        EXPECT_EQ (a.rampCount, b.rampCount);
        EXPECT_EQ (a.section.c.b0, b.section.c.b0);
    }
}

// The block forms give what the sample-by-sample steps give, through a glide, its end
// and the glide-free blocks after it, and with an unusual stage count.
TEST (FilterBlocks, BlockFormsEqualSampleBySample)
{
    std::vector<float> input (4000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin (0.05f * (float) i) * (i % 7 == 0 ? 0.9f : 0.4f);

    // Takes both filters by value, so passing the same object twice gives two independent twins. A
    // failed ASSERT leaves only this lambda, and the comparisons after it still run.
    const auto compare = [&] (auto blockFilter, auto sampleFilter)
    {
        std::vector<float> blockOut (input.size());
        // Blocks of 300 do not divide the 1024-sample ramp: it ends inside the fourth block,
        // samples 900 to 1199, so one call must switch from gliding to resting. The last block
        // holds only 100 samples.
        for (size_t start = 0; start < input.size(); start += 300)
            blockFilter.processInto (input.data() + start, blockOut.data() + start,
                                     (int) std::min<size_t> (300, input.size() - start));
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (blockOut[i], sampleFilter.process (input[i])) << "sample " << i;
    };

    // Three stages besides four, so a block form with a fixed stage count would be caught.
    for (int stages : { 4, 3 })
    {
        SCOPED_TRACE (stages);
        moog_4PoleFilter ladder;
        ladder.nStages = stages;
        ladder.setCutoff (0.02f);
        compare (ladder, ladder);
    }

    RampedSection section;
    section.glideTo (designButterworth (highPassType, 0.00625f));
    compare (section, section);
}
