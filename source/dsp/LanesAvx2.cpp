// The lanes for AVX2, built with the build's AVX2 options (see CMakeLists.txt) and
// used only where the CPU has AVX2.
#if defined(__x86_64__) || defined(_M_X64)
#ifndef __AVX2__
#error "This file needs the AVX2 options the build gives it."
#endif
#include "dsp/LaneKernels.h"

namespace lanes
{
QUILLFEN_LANES_FOR (xsimd::avx2)
}
#endif
