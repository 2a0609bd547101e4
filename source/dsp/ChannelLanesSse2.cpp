// The lanes for SSE2, which every x86-64 CPU has.
#if defined(__x86_64__) || defined(_M_X64)
#include "dsp/ChannelLanesKernels.h"

namespace channelLanes
{
QUILLFEN_CHANNEL_LANES_FOR (xsimd::sse2)
}
#endif
