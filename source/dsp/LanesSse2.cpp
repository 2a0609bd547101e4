// The lanes for SSE2, which every x86-64 CPU has.
#if defined(__x86_64__) || defined(_M_X64)
#include "dsp/LaneKernels.h"

namespace lanes
{
QUILLFEN_LANES_FOR (xsimd::sse2)
}
#endif
