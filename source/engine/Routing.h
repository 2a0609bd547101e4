#pragma once

#include "params/EffectParameters.h"

#include <array>
#include <cstddef>

// The OutDest codes the advanced page offers. Each effect can only feed one that
// comes after it; any code a sender does not offer means the main output.
namespace OutDest
{
    enum : int
    {
        mainOutput = 0,
        intoChorus = 1,
        intoTremolo = 3,
        intoPhaser = 4
    };
}

// Receiver of an effect's output: an effect index, or noEffect for the main output.
constexpr int noEffect = -1;

// The receiver an OutDest parameter value names for `effect` (rounded to the nearest code).
int outDestReceiver (int effect, float outDestValue) noexcept;

// The block's routing, resolved from which effects run on channel 0.
struct Routing
{
    std::array<int, numEffects> next {};      // receiver of each effect's output
    std::array<bool, numEffects> inChain {};  // the effect belongs to a running chain
    std::array<bool, numEffects> dry {};      // the effect receives the dry input
    int chains = 0;
};

// active[e]: effect e runs or is still fading (its onFade is not off).
Routing resolveRouting (const std::array<bool, numEffects>& active,
                        const std::array<int, numEffects>& next) noexcept;
