/*
 * These tests render a steady sine in half-second stretches, change a parameter or the routing
 * right before one of them, and compare the curvature of the output around the change with its
 * curvature once settled. The fixture class makes the effects hold still, renders the stretches
 * into one continuous signal and judges the chosen stretch. Each test only supplies the change to
 * make before each stretch. Engine state carries over from one stretch to the next, so what the
 * first stretch sets is the starting point for the switch in the second.
 */
#include "engine/EngineFixture.h"
#include "engine/Routing.h"

#include <functional>

// Switching an effect or the routing while audio runs must glide, not click. A click
// is a step in the signal, which shows as a second difference far above what the
// signal has when nothing is switched.
namespace
{
float largestSecondDifference (const Signal& s, size_t from, size_t to)
{
    float largest = 0.0f;
    // Each term reads two samples back, hence the lower bound of 2. A jump of height h adds about
    // h, while a 220 Hz sine of amplitude 0.4 at 48 kHz yields only about 0.0003.
    for (size_t i = std::max<size_t> (from, 2); i < to; ++i)
        largest = std::max (largest, std::abs (s[i] - 2.0f * s[i - 1] + s[i - 2]));
    return largest;
}
} // namespace

class Switching : public EngineFixture
{
protected:
    static constexpr int segment = 24000; // half a second

    void SetUp() override
    {
        layout (2, 2);
        set (ParamIndex::Wah_Src, 10.0f); // a fixed wah, so the steady parts are steady
        set (ParamIndex::Trem_Depth, 0.0f);
        set (ParamIndex::Phaser_Rate, 0.0f);
        set (ParamIndex::Chorus_Depth, 0.0f);
    }

    // Runs `segments` half-second stretches of a 220 Hz sine, calling change(k) before stretch k.
    template <typename Change>
    Signal render (int segments, Change&& change)
    {
        // Half a second holds 110 whole cycles of 220 Hz, so feeding the same buffer again
        // continues the sine without a seam of its own.
        const auto input = sine (220.0f, 0.4f, segment);
        Signal left;
        for (int k = 0; k < segments; ++k)
        {
            change (k);
            const auto out = run ({ input, input });
            left.insert (left.end(), out[0].begin(), out[0].end());
        }
        return left;
    }

    // The switched stretch may not have steps larger than the steady stretches around it.
    static void expectNoClick (const Signal& s, int switchedSegment, const char* what)
    {
        // For stretch 1 the switched window is samples 24000 to 36000, and the steady ones are
        // 12000 to 24000 and 36000 to 48000. A glide therefore has a quarter second to finish, and
        // a stretch must precede the switched one.
        const auto at = [] (int k) { return (size_t) (k * segment); };
        const float steady = std::max (largestSecondDifference (s, at (switchedSegment - 1) + segment / 2, at (switchedSegment)),
                                       largestSecondDifference (s, at (switchedSegment) + segment / 2, at (switchedSegment + 1)));
        const float switched = largestSecondDifference (s, at (switchedSegment), at (switchedSegment) + segment / 2);
        // The small constant keeps the limit above zero when the steady parts are nearly silent.
        EXPECT_LE (switched, 1.5f * steady + 1e-3f) << what;
    }
};

TEST_F (Switching, EffectsFadeInAndOutWithoutClicks)
{
    const struct { int onIndex; const char* name; } effects[] {
        { ParamIndex::Wah_On, "wah" }, { ParamIndex::Chorus_On, "chorus" },
        { ParamIndex::Phaser_On, "phaser" }, { ParamIndex::Trem_On, "tremolo" },
    };
    for (const auto& e : effects)
    {
        // Off, on, on, off: stretch 1 holds the fade-in and stretch 3 the fade-out.
        const auto s = render (4, [&] (int k) { set (e.onIndex, k == 1 || k == 2 ? 1.0f : 0.0f); });
        expectNoClick (s, 1, e.name);
        expectNoClick (s, 3, e.name);
    }
}

TEST_F (Switching, SerialToParallelGlides)
{
    for (int index : { ParamIndex::Wah_On, ParamIndex::Chorus_On, ParamIndex::Phaser_On, ParamIndex::Trem_On })
        set (index, 1.0f);

    const auto s = render (3, [&] (int k)
    {
        if (k == 1)
            processor->setRoutingParallel();
    });
    expectNoClick (s, 1, "serial to parallel");
}

TEST_F (Switching, EveryRoutingChangeGlides)
{
    for (int index : { ParamIndex::Wah_On, ParamIndex::Chorus_On, ParamIndex::Phaser_On, ParamIndex::Trem_On })
        set (index, 1.0f);

    const auto outDests = [this] (float wah, float chorus, float phaser)
    {
        // The values are captured by copy because the returned function runs after this call has
        // ended.
        return [this, wah, chorus, phaser]
        {
            set (ParamIndex::Wah_OutDest, wah);
            set (ParamIndex::Chorus_OutDest, chorus);
            set (ParamIndex::Phaser_OutDest, phaser);
        };
    };
    const float main = OutDest::mainOutput, chorus = OutDest::intoChorus, phaser = OutDest::intoPhaser,
                tremolo = OutDest::intoTremolo;
    const struct { const char* name; std::function<void()> before, after; } changes[] {
        { "parallel to serial", outDests (main, main, main), outDests (chorus, phaser, tremolo) },
        { "serial to parallel", outDests (chorus, phaser, tremolo), outDests (main, main, main) },
        { "wah from the chorus to the main output", outDests (chorus, main, main), outDests (main, main, main) },
        { "wah from the main output to the phaser", outDests (main, main, main), outDests (phaser, main, main) },
        { "chorus from the phaser to the tremolo", outDests (main, phaser, main), outDests (main, tremolo, main) },
        { "phaser from the tremolo to the main output", outDests (main, main, tremolo), outDests (main, main, main) },
    };
    for (const auto& change : changes)
    {
        // Stretch 0 also moves away from the previous case's routing, which has settled before the
        // steady window begins halfway through.
        const auto s = render (3, [&] (int k) { (k == 0 ? change.before : change.after)(); });
        expectNoClick (s, 1, change.name);
    }
}
