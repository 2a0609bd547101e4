/*
 * Checks how the effects are linked: which run in a chain, which take the dry input and how many
 * chains result, and which receiver an output code stands for. Both functions are called directly
 * on tables, with no engine involved. Arrays are indexed by effect in processing order, wah,
 * chorus, phaser, tremolo.
 */
#include "engine/Routing.h"

#include <gtest/gtest.h>

namespace
{
constexpr int toMain = noEffect;
constexpr std::array<int, numEffects> serial { chorusEffect, phaserEffect, tremoloEffect, toMain };
constexpr std::array<int, numEffects> parallel { toMain, toMain, toMain, toMain };
} // namespace

// The tables follow three rules. An effect is in a chain if it is active or an effect in a chain
// feeds it; it is dry if no effect in a chain feeds it; the chains are counted by the effects that
// are both. For the phaser alone, the tremolo joins behind it and loses its dry input, and the
// phaser is the one chain start.
TEST (ResolveRouting, ChainsAndDryInputsFollowFromActiveEffectsAndReceivers)
{
    struct Case
    {
        const char* name;
        std::array<bool, numEffects> active;
        std::array<int, numEffects> next;
        std::array<bool, numEffects> inChain, dry;
        int chains;
    };
    const Case cases[] {
        { "nothing active", { 0, 0, 0, 0 }, serial, { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, 0 },
        { "serial, all active", { 1, 1, 1, 1 }, serial, { 1, 1, 1, 1 }, { 1, 0, 0, 0 }, 1 },
        { "parallel, all active", { 1, 1, 1, 1 }, parallel, { 1, 1, 1, 1 }, { 1, 1, 1, 1 }, 4 },
        { "serial, the phaser alone", { 0, 0, 1, 0 }, serial, { 0, 0, 1, 1 }, { 1, 1, 1, 0 }, 1 },
        { "serial, wah and tremolo: one chain through the idle ones", { 1, 0, 0, 1 }, serial, { 1, 1, 1, 1 },
          { 1, 0, 0, 0 }, 1 },
        { "an idle effect passes on what a running one hands it", { 1, 0, 0, 0 },
          { chorusEffect, phaserEffect, toMain, toMain }, { 1, 1, 1, 0 }, { 1, 0, 0, 1 }, 1 },
        { "an idle sender leaves its receiver dry", { 0, 1, 0, 0 }, { chorusEffect, toMain, toMain, toMain },
          { 0, 1, 0, 0 }, { 1, 1, 1, 1 }, 1 },
        { "two senders into one receiver", { 1, 1, 0, 0 }, { phaserEffect, phaserEffect, toMain, toMain },
          { 1, 1, 1, 0 }, { 1, 1, 0, 1 }, 2 },
        { "wah into the tremolo past two others", { 1, 1, 0, 0 }, { tremoloEffect, tremoloEffect, toMain, toMain },
          { 1, 1, 0, 1 }, { 1, 1, 1, 0 }, 2 },
    };

    for (const auto& c : cases)
    {
        const auto routing = resolveRouting (c.active, c.next);
        // The receivers come back unchanged, even for idle effects.
        EXPECT_EQ (routing.next, c.next) << c.name;
        EXPECT_EQ (routing.inChain, c.inChain) << c.name;
        EXPECT_EQ (routing.dry, c.dry) << c.name;
        EXPECT_EQ (routing.chains, c.chains) << c.name;
    }
}

// A code naming the sender itself, an earlier effect or nothing known falls back to the main
// output, so no link can lead backwards and close a loop. Values are rounded first: 3.4 becomes 3,
// the tremolo, and 3.5 becomes 4, the phaser.
TEST (ResolveRouting, OutDestCodesNameOnlyLaterEffects)
{
    const struct { int sender; float value; int receiver; } cases[] {
        { wahEffect, OutDest::intoChorus, chorusEffect },
        { wahEffect, OutDest::intoPhaser, phaserEffect },
        { wahEffect, OutDest::intoTremolo, tremoloEffect },
        { wahEffect, OutDest::mainOutput, toMain },
        { wahEffect, 2.0f, toMain },
        { wahEffect, 100.0f, toMain },
        { chorusEffect, OutDest::intoChorus, toMain },
        { chorusEffect, 3.4f, tremoloEffect }, // rounded to the nearest code
        { chorusEffect, 3.5f, phaserEffect },
        { phaserEffect, OutDest::intoPhaser, toMain },
        { phaserEffect, OutDest::intoTremolo, tremoloEffect },
        { tremoloEffect, OutDest::intoTremolo, toMain },
        { tremoloEffect, OutDest::intoPhaser, toMain },
    };

    for (const auto& c : cases)
        EXPECT_EQ (outDestReceiver (c.sender, c.value), c.receiver) << "effect " << c.sender << ", value " << c.value;
}
