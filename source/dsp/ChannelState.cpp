/*
 * Builds, sizes and clears one channel's state in bulk, running the same step over lists of
 * members, so a new smoother, ramp, LFO or buffer takes part only once it is added to the matching
 * list. The LFO tracks share the single list lfoTracks, used both for sizing and for clearing.
 */
#include "dsp/ChannelState.h"

channelComprStateT::channelComprStateT()
{
    // The integer overload counts steps, so these ramps have 4800 of them at every sample rate.
    for (auto* smoother : { &phaserAmount, &phaserFeedback, &chorusAmount, &dryWet })
        smoother->reset (smootherSteps);
    for (auto& ramp : pan)
        ramp = LinearRamp::gliding (0.0f, 0.5f, rampLength);
}

void channelComprStateT::prepare (float sampleRate, int maxBlockSize)
{
    chorusDelay.prepare (sampleRate);
    rmsWindow.prepare (sampleRate);
    blockHistory.prepare (sampleRate);

    growBlockBuffers (maxBlockSize);

    for (auto* track : lfoTracks())
        track->prepare (maxBlockSize);
}

void channelComprStateT::growBlockBuffers (int numSamples)
{
    const auto grow = [numSamples] (std::vector<float>& buffer)
    {
        // With 512 samples held, a request for 256 changes nothing.
        if ((int) buffer.size() < numSamples)
            buffer.resize ((size_t) numSamples);
    };
    for (auto* buffer : { &tremLowBand, &tremHighBand, &phaserRho })
        grow (*buffer);
    for (auto& b1 : phaserB1)
        grow (b1);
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

    // Values rendered ahead belong to the old phases and would otherwise still be played after the
    // reset.
    for (auto* track : lfoTracks())
        track->clear();
}

void channelComprStateT::startFixedFilterGlides() noexcept
{
    tremLowpass.setCutoff (tremoloCrossover);
    tremHighpass.glideTo (designButterworth (highPassType, tremoloCrossover));
}

bool channelComprStateT::effectRampsRest() const noexcept
{
    for (const auto* smoother : { &phaserAmount, &phaserFeedback, &chorusAmount })
        if (smoother->isSmoothing())
            return false;
    // Only a step of exactly zero counts as rest. The pans, the gains and dryWet are not looked
    // at, so true says nothing about them.
    for (const auto* ramp : { &wahAmount, &tremAmount, &tremDepth, &wahLfoDepth })
        if (ramp->step != 0.0f)
            return false;
    return true;
}

void channelComprStateT::updateLevelDetectors (float sampleRate, int numSamples) noexcept
{
    // The length is updated first, so that the mean below is read from the adjusted window.
    rmsWindow.updateLength (sampleRate);
    blockHistory.update (rmsWindow.getMean(), sampleRate, numSamples);
}
