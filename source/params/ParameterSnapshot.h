#pragma once

#include "params/ParameterTable.h"
#include <array>

// The values of all parameter indices as one block sees them, and as the block
// before saw them; the engine glides from one to the other.
struct ParameterSnapshot
{
    std::array<float, kNumParameterIndices> current {};
    std::array<float, kNumParameterIndices> previous {};

    float operator[] (int index) const noexcept { return current[(size_t) index]; }
};
