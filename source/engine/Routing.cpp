#include "engine/Routing.h"

#include <cstddef>

using std::size_t;

namespace
{
struct OutDestCode
{
    int sender, code, receiver;
};

constexpr OutDestCode outDestCodes[] {
    { wahEffect, OutDest::intoChorus, chorusEffect },
    { wahEffect, OutDest::intoTremolo, tremoloEffect },
    { wahEffect, OutDest::intoPhaser, phaserEffect },
    { chorusEffect, OutDest::intoTremolo, tremoloEffect },
    { chorusEffect, OutDest::intoPhaser, phaserEffect },
    { phaserEffect, OutDest::intoTremolo, tremoloEffect },
};

enum class Feed
{
    notFound,
    fed
};

// Whether effect k is fed, through any effects that pass their input on, by a running effect.
Feed find (int k, const std::array<bool, numEffects>& active, const std::array<int, numEffects>& next) noexcept
{
    for (int j = k - 1; j >= 0; --j)
        if (next[(size_t) j] == k)
            return active[(size_t) j] ? Feed::fed : find (j, active, next);

    return Feed::notFound;
}
} // namespace

int outDestReceiver (int effect, float outDestValue) noexcept
{
    const int code = (int) (outDestValue + 0.5f);

    for (const auto& entry : outDestCodes)
        if (entry.sender == effect && entry.code == code)
            return entry.receiver;

    return noEffect;
}

Routing resolveRouting (const std::array<bool, numEffects>& active,
                        const std::array<int, numEffects>& next) noexcept
{
    Routing routing;
    routing.next = next;

    // Every running effect not yet inside a chain starts one; the chain takes in
    // every effect it reaches, switched on or not.
    std::array<int, numEffects> count {};
    for (int e = 0; e < numEffects; ++e)
    {
        if (! active[(size_t) e] || count[(size_t) e] != 0)
            continue;

        count[(size_t) e] = 1;
        ++routing.chains;
        for (int reached = next[(size_t) e]; reached != noEffect; reached = next[(size_t) reached])
            ++count[(size_t) reached];
    }

    // An effect is dry unless an earlier effect feeds it and runs, or feeds it
    // while passing on what a running effect before it hands over.
    for (int k = 0; k < numEffects; ++k)
    {
        bool dry = true;
        for (int j = 0; j < k; ++j)
            if (next[(size_t) j] == k && (active[(size_t) j] || find (j, active, next) == Feed::fed))
                dry = false;

        routing.dry[(size_t) k] = dry;
        routing.inChain[(size_t) k] = count[(size_t) k] > 0;
    }

    return routing;
}
