#pragma once

#include "dsp/ChannelState.h"
#include "engine/Modulation.h"

// A modulated delay mixed with its input.

// Per block and channel: delay time, LFO, ramps, filters and targets. timeFactor
// spreads the delay time between channels.
void setupChorusChannel (channelComprStateT& state, const ParameterSnapshot& p, const ModulationSettings& mod,
                         const WaveMorph& wave, float timeFactor, float sampleRate) noexcept;

// Per sample: the chorus's hand-over (handsOver) or main-output contribution for
// input `in`. clips counts clipped delay outputs.
float processChorus (channelComprStateT& state, const ParameterSnapshot& p, const ModulationSettings& mod,
                     const ModValues& m, bool handsOver, float sampleRate, float in, int& clips) noexcept;
