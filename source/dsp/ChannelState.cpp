#include "dsp/ChannelState.h"

channelComprStateT::channelComprStateT()
{
    for (auto* smoother : { &phaserAmount, &phaserFeedback, &chorusAmount, &dryWet })
        smoother->reset (smootherSteps);
}

void channelComprStateT::prepare (int maxBlockSize)
{
    for (auto* band : { &tremLowBand, &tremHighBand })
        if ((int) band->size() < maxBlockSize)
            band->resize ((size_t) maxBlockSize);

    for (auto* track : lfoTracks())
        track->prepare (maxBlockSize);
}

void channelComprStateT::reset() noexcept
{
    resetLfoPhases();

    phaserFeedbackState = 0.0f;

    for (auto& filter : allPass)
        filter.reset();

    wahLadderOut = 0.0f;
    wahLadder.reset();
    rmsWindow.clear();
}

void channelComprStateT::resetLfoPhases() noexcept
{
    for (auto* lfo : { &modLfo1, &modLfo2, &phaserLfo, &phaserQLfo, &chorusDelay.lfo, &wahLfo, &tremLfo })
        lfo->resetPhase();

    for (auto* track : lfoTracks())
        track->clear();
}

void channelComprStateT::startFixedFilterGlides() noexcept
{
    tremLowpass.setCutoff (tremoloCrossover);
    tremHighpass.glideTo (designButterworth (highPassType, tremoloCrossover));
}

void channelComprStateT::updateLevelDetectors (float sampleRate, int numSamples) noexcept
{
    rmsWindow.updateLength (sampleRate);
    blockHistory.update (rmsWindow.getMean(), sampleRate, numSamples);
}
