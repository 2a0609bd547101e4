#include "dsp/FastTrig.h"
#include "dsp/Lanes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// cos(2π·c) in double, exact at quarter turns where cos of a rounded 2π·c is not.
double cosOfTurns (double c)
{
    const double n = std::nearbyint (4.0 * c);
    const double r = 6.283185307179586 * (c - n / 4.0);
    switch (((long long) n % 4 + 4) % 4)
    {
        case 0: return std::cos (r);
        case 1: return -std::sin (r);
        case 2: return -std::cos (r);
        default: return std::sin (r);
    }
}

// Distance from the exact value in units of the last place of its float.
double floatUlpsFrom (float actual, double exact)
{
    const float rounded = std::abs ((float) exact);
    const double ulp = (double) std::nextafter (rounded, 2.0f) - (double) rounded;
    return std::abs ((double) actual - exact) / ulp;
}
} // namespace

// The LFOs' sines: within two float ulps over the LFO phases, with the quadrant
// edges, and on random arguments beyond; the blocks of the lanes give the same bits.
TEST (FastTrig, SineWithinTwoUlps)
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
    lanes::sines (xs.data(), block.data(), (int) xs.size());
    double worst = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        ASSERT_EQ (block[i], fasttrig::sin (xs[i])) << xs[i];
        worst = std::max (worst, floatUlpsFrom (block[i], std::sin ((double) xs[i])));
    }
    EXPECT_LE (worst, 2.0);
    EXPECT_TRUE (std::isnan (fasttrig::sin (std::numeric_limits<float>::quiet_NaN())));
}

// The phaser's cosines of turns: within two float ulps of cos(2π·c) for the product
// c as rounded to float, at any count of values, including the quadrant edges and
// the zeros where a relative error shows most.
TEST (FastTrig, CosineOfTurnsWithinTwoUlps)
{
    std::vector<float> turns;
    std::mt19937 random (5);
    std::uniform_real_distribution<float> turn (0.0f, 1.5f);
    for (int i = 0; i < 100000; ++i)
        turns.push_back (turn (random));
    for (int q = -8; q <= 8; ++q)
        for (float offset : { -1e-6f, 0.0f, 1e-6f, 0.125f })
            turns.push_back (q * 0.25f + offset);

    double worst = 0.0;
    std::vector<float> out (turns.size());
    for (float scale : { 1.0f, 0.37f, 3.9f })
        for (int n : { 1, 3, 4, 6, 8, 9, 17, (int) turns.size() })
        {
            lanes::cosOfScaledTurns (scale, turns.data(), out.data(), n);
            for (int i = 0; i < n; ++i)
                worst = std::max (worst, floatUlpsFrom (out[(size_t) i], cosOfTurns ((double) (turns[(size_t) i] * scale))));
        }
    EXPECT_LE (worst, 2.0);
}
