#include "dsp/FastTrig.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Distance in units of the last place of the expected value.
double ulpsFrom (double actual, double expected)
{
    const double ulp = std::nextafter (std::abs (expected), 2.0) - std::abs (expected);
    return std::abs (actual - expected) / ulp;
}
} // namespace

// Over the phaser's arguments and beyond, on both signs, including the points where
// the range reduction switches quadrant.
TEST (FastTrig, CosineWithinOneUlpOfTheLibrary)
{
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> argument (-100.0, 100.0);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const double x = argument (random);
        worst = std::max (worst, ulpsFrom (fasttrig::cos (x), std::cos (x)));
    }
    for (int q = -64; q <= 64; ++q)
        for (double offset : { -1e-9, 0.0, 1e-9 })
        {
            const double x = q * 0.78539816339744830962 + offset;
            worst = std::max (worst, ulpsFrom (fasttrig::cos (x), std::cos (x)));
        }
    EXPECT_LE (worst, 1.0);
}

TEST (FastTrig, CosineOfUnusualArgumentsMatchesTheLibrary)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE (std::isnan (fasttrig::cos (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE (std::isnan (fasttrig::cos (inf)));
    EXPECT_TRUE (std::isnan (fasttrig::cos (-inf)));
    for (double x : { 0.0, -0.0, 1e-300, 99999.9, 1e5, -3e7, 1e300 })
        EXPECT_LE (ulpsFrom (fasttrig::cos (x), std::cos (x)), 1.0) << x;
}

// The paired cosine is the scalar one bit for bit, including lanes that fall back to
// the library or the finer reduction while the other lane does not.
TEST (FastTrig, PairedCosineEqualsTwoScalarCosines)
{
    std::mt19937_64 random (11);
    std::uniform_real_distribution<double> argument (-100.0, 100.0);
    std::vector<double> xs;
    for (int i = 0; i < 100000; ++i)
        xs.push_back (argument (random));
    for (int q = -64; q <= 64; ++q)
        for (double offset : { -1e-9, 0.0, 1e-9 })
            xs.push_back (q * 0.78539816339744830962 + offset);
    for (double x : { 0.0, -0.0, 1e5, -3e7, std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN() })
        xs.push_back (x);

    const auto bits = [] (double x)
    {
        long long b = -1;
        if (! std::isnan (x))
            std::memcpy (&b, &x, sizeof b);
        return b;
    };
    for (size_t i = 0; i + 1 < xs.size(); ++i)
    {
        double a, b;
        fasttrig::cos2 (xs[i], xs[i + 1], a, b);
        ASSERT_EQ (bits (a), bits (fasttrig::cos (xs[i]))) << xs[i];
        ASSERT_EQ (bits (b), bits (fasttrig::cos (xs[i + 1]))) << xs[i + 1];
        if (std::isfinite (xs[i]))
        {
            EXPECT_LE (ulpsFrom (a, std::cos (xs[i])), 1.0) << xs[i];
        }
    }
}

// The LFOs' sines: within two float ulps of the library over the LFO phases and on
// random arguments beyond, and the block form equal to the single one whatever the lane.
TEST (FastTrig, SineWithinTwoUlpsOfTheLibrary)
{
    std::vector<float> xs;
    std::mt19937 random (3);
    std::uniform_real_distribution<float> argument (-100.0f, 100.0f);
    for (int i = 0; i < 200001; ++i)
        xs.push_back (i % 2 == 0 ? argument (random) / 15.0f : argument (random));
    for (int q = -8; q <= 8; ++q)
    {
        const float x = (float) (q * 0.78539816339744830962);
        xs.insert (xs.end(), { std::nextafter (x, -100.0f), x, std::nextafter (x, 100.0f) });
    }
    xs.insert (xs.end(), { 0.0f, -0.0f, 1e-30f, 6.2831855f });

    std::vector<float> block (xs.size());
    fasttrig::sinBlock (xs.data(), block.data(), (int) xs.size());
    double worst = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        ASSERT_EQ (block[i], fasttrig::sin (xs[i])) << xs[i];
        const double exact = std::sin ((double) xs[i]);
        const double ulp = std::nextafter (std::abs ((float) exact), 2.0f) - std::abs ((float) exact);
        worst = std::max (worst, std::abs ((double) block[i] - exact) / ulp);
    }
    EXPECT_LE (worst, 2.0);
    EXPECT_TRUE (std::isnan (fasttrig::sin (std::numeric_limits<float>::quiet_NaN())));
}
