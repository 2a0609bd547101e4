#pragma once

#include "params/ParameterTable.h"

// The effects; their indices are also the processing order inside one sample.
enum EffectIndex : int
{
    wahEffect = 0,
    chorusEffect = 1,
    phaserEffect = 2,
    tremoloEffect = 3,
    numEffects = 4
};

// Stands for a parameter an effect does not have.
constexpr int noParameter = -1;

// The parameters every effect has: its switch, where its output goes, its pan and
// stereo delta, and the waveform of each of its LFOs.
struct EffectParameters
{
    int on, outDest, pan, stereoDelta;
    int waves[2]; // a second LFO's, or noParameter
};

// One row per effect, in EffectIndex order.
constexpr EffectParameters effectParameters[numEffects] {
    { ParamIndex::Wah_On, ParamIndex::Wah_OutDest, ParamIndex::Wah_Pan_LR, ParamIndex::Wah_StereoDelta,
      { ParamIndex::Wah_LFO_Wave, noParameter } },
    { ParamIndex::Chorus_On, ParamIndex::Chorus_OutDest, ParamIndex::Chorus_Pan_LR, ParamIndex::Chorus_StereoDelta,
      { ParamIndex::Chorus_Wave, noParameter } },
    { ParamIndex::Phaser_On, ParamIndex::Phaser_OutDest, ParamIndex::Phaser_Pan_LR, ParamIndex::Phaser_StereoDelta,
      { ParamIndex::Phaser_LFOWave, ParamIndex::Phaser_Q_LFOWave } },
    { ParamIndex::Trem_On, ParamIndex::Trem_OutDest, ParamIndex::Trem_Pan_LR, ParamIndex::Tremelo_StereoDelta,
      { ParamIndex::Trem_Wave, noParameter } },
};
