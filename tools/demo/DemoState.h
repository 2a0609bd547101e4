#pragma once

#include "core/PluginProcessor.h"

// The demo setting: wah, chorus, phaser and tremolo in series, the wah sweeping once
// per beat and the tremolo in sixteenths of the tempo.
inline void setUpDemo (QuillfenAudioProcessor& processor)
{
    processor.setRoutingSerial();
    processor.setParameterValue (ParamIndex::InGain, -12.0f); // the four makeup gains add up in series
    for (int index : { ParamIndex::Wah_On, ParamIndex::Chorus_On, ParamIndex::Phaser_On, ParamIndex::Trem_On })
        processor.setParameterValue (index, 1.0f);
    processor.setParameterValue (ParamIndex::Wah_Freq, 1800.0f);
    processor.setParameterValue (ParamIndex::Wah_Reson, 5.0f);
    processor.setParameterValue (ParamIndex::Trem_Depth, 60.0f);
    processor.setLFOBeatFracNr (ParamIndex::Wah_LFOFrac, 8, ParamIndex::Wah_Lfo_Rate);
    processor.setLFOBeatFracNr (ParamIndex::Trem_LFOFrac, 14, ParamIndex::Trem_Rate);
}
