#include "dsp/ChannelLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xsimd/xsimd.hpp>
#else
#include "dsp/ChannelLanesKernels.h"
#endif

namespace channelLanes
{
#if defined(__x86_64__) || defined(_M_X64)
// Best first; each has its own source file, built for it.
using LaneArchitectures = xsimd::arch_list<xsimd::avx2, xsimd::sse2>;
#else
// Elsewhere the baseline set (NEON on 64-bit ARM), built here.
QUILLFEN_CHANNEL_LANES_FOR (xsimd::default_arch)
using LaneArchitectures = xsimd::arch_list<xsimd::default_arch>;
#endif

namespace
{
struct SplitBands
{
    template <class Arch>
    void operator() (Arch, BandSplit* splits, int count, int numSamples) const noexcept
    {
        splitBandsOn<Arch> (splits, count, numSamples);
    }
};

// Each asks the CPU once, as the library loads.
auto splitBandsOnBestLanes = xsimd::dispatch<LaneArchitectures> (SplitBands {});
} // namespace

void splitBands (BandSplit* splits, int count, int numSamples) noexcept
{
    splitBandsOnBestLanes (splits, count, numSamples);
}
} // namespace channelLanes
