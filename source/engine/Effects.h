#pragma once

#include "engine/Chorus.h"
#include "engine/Phaser.h"
#include "engine/Tremolo.h"
#include "engine/Wah.h"

#include <tuple>

// The effects the chain runs, each through the same steps: block settings from the
// parameters, a setup per channel and block, and a step per sample. The parameters
// that every effect has are in effectParameters.
template <typename... Units>
struct EffectList
{
    using Settings = std::tuple<typename Units::Settings...>; // by EffectIndex
    using Channels = std::tuple<typename Units::Channel...>;  // by EffectIndex

    // Calls visit (unit) for each effect in processing order, as code the compiler
    // sees whole, so that the effects' sample steps inline into the chain's loop.
    template <typename Visit>
    static void forEach (Visit&& visit)
    {
        (visit (Units {}), ...);
    }

    static constexpr bool inIndexOrder() noexcept
    {
        int position = 0;
        bool ordered = true;
        ((ordered = ordered && Units::index == position++), ...);
        return ordered && position == numEffects;
    }
};

using Effects = EffectList<WahUnit, ChorusUnit, PhaserUnit, TremoloUnit>;
static_assert (Effects::inIndexOrder(), "one unit per effect, in EffectIndex order");

// Per sample, before the effects: every effect's smoothed values.
inline void tickEffectRamps (channelComprStateT& state) noexcept
{
    Effects::forEach ([&state] (auto unit) { decltype (unit)::tickRamps (state); });
}
