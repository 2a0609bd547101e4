/*
 * Measures levels from running sums instead of adding up a whole window per sample. SummingFifo
 * keeps a queue and the double-precision sum of what it holds; LevelWindow divides that sum by the
 * count for a sliding mean square, and BlockHistory and SidechainDetector use the same queue for
 * one value per block. Room is made in prepare, and a window's updateLength comes before the
 * block's samples so that its length fits the sample rate. A value is pushed before the oldest is
 * dropped, so a window needs one slot more than its length.
 */
#include "dsp/LevelDetectors.h"

#include <algorithm>
#include <cmath>

void SummingFifo::push (float v) noexcept
{
    // A NaN or infinity would stay in the running sum long after it left the window.
    if (! std::isfinite (v))
        v = 0.0f;

    if (values.isFull())
        dropOldest();

    values.push (v);
    sum += (double) v;
}

void SummingFifo::dropOldest() noexcept
{
    if (values.isEmpty())
        return;

    sum -= (double) values.popOldest();

    // Rounding in the add and subtract can leave a sum just below zero, which would turn the
    // square roots taken later into NaN.
    if (sum < 0.0)
        sum = 0.0;
}

void SummingFifo::pushSquaresDroppingOldest (const float* x, int n) noexcept
{
    jassert (! values.isEmpty() && ! values.isFull());
    double s = sum;
    for (int i = 0; i < n; ++i)
    {
        const float square = x[i] * x[i];
        const float v = std::isfinite (square) ? square : 0.0f;
        s += (double) v;
        // The same order as push followed by dropOldest, add then subtract then floor at zero, so
        // both paths give the same sum.
        s = std::max (s - (double) values.exchangeOldest (v), 0.0);
    }
    sum = s;
}

void SummingFifo::clear() noexcept
{
    values.clear();
    sum = 0.0;
}

double SummingFifo::sumOfNewest (int count) const noexcept
{
    double newest = 0.0;

    for (int i = std::max (0, values.size() - count); i < values.size(); ++i)
        newest += (double) values[i];

    return newest;
}

//==============================================================================
LevelWindow::LevelWindow (int initialLength)
    : length (std::clamp (initialLength, 1, values.capacity() - 1))
{
}

void LevelWindow::prepare (float sampleRate)
{
    values.reserve (lengthAt (sampleRate) + 1);
}

void LevelWindow::updateLength (float sampleRate) noexcept
{
    // The lower bound of 1 keeps a value in the window after a push, so the mean never divides by
    // zero; at 48000 Hz the length is 960.
    length = std::clamp (lengthAt (sampleRate), 1, values.capacity() - 1);

    while (values.size() > length)
        values.dropOldest();
}

void LevelWindow::push (float v) noexcept
{
    values.push (v);

    if (values.size() > length)
        values.dropOldest();

    mean = (float) (values.getSum() / values.size());
}

void LevelWindow::pushSquaresOf (const float* x, int n) noexcept
{
    if (n <= 0)
        return;

    // Until the window is full each push grows it; from then on each drops the oldest.
    int i = 0;
    for (; i < n && values.size() < length; ++i)
        values.push (x[i] * x[i]);
    if (i < n)
        values.pushSquaresDroppingOldest (x + i, n - i);

    mean = (float) (values.getSum() / values.size());
}

void LevelWindow::clear() noexcept
{
    values.clear();
    mean = 0.0f;
}

//==============================================================================
void BlockHistory::update (float meanSquare, float sampleRate, int blockLength) noexcept
{
    blockHistory.push (meanSquare);

    // At most one value leaves per block.
    if (blockHistory.size() > (int) sampleRate / std::max (1, blockLength))
        blockHistory.dropOldest();

    // The count can reach 0 when a block is longer than a second: the limit above is then 0 and
    // the value just pushed leaves again.
    const auto count = blockHistory.size();
    const auto rms = count > 0 ? std::sqrt (blockHistory.getSum() / count) : 0.0;
    autoGain = (rms > 0.0 && rms < 0.8) ? (float) std::min (0.8 / rms, 40.0) : 1.0f;

    // The divisor stays 5 while fewer blocks are held.
    const auto recentRms = std::sqrt (blockHistory.sumOfNewest (recentBlocks) / recentBlocks);
    recentLevelDb = recentRms > silentLevel ? (float) (20.0 * std::log10 (recentRms)) : silentLevelDb;
}

//==============================================================================
void SidechainDetector::prepare (float sampleRate, int maxBlockSize)
{
    sidechainWindow.prepare (sampleRate);
    sidechainHistory.reserve (longestHistory (sampleRate));
    growEnvelope (maxBlockSize);
}

void SidechainDetector::growEnvelope (int numSamples)
{
    if ((int) sidechainEnvelope.size() < numSamples)
        sidechainEnvelope.resize ((size_t) numSamples);
}

void SidechainDetector::process (const float* sidechain, int numSamples, float sampleRate)
{
    if (numSamples <= 0)
        return;

    growEnvelope (numSamples);
    sidechainWindow.updateLength (sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        sidechainWindow.push (sidechain[i] * sidechain[i]);
        sidechainEnvelope[(size_t) i] = std::sqrt (sidechainWindow.getMean());
    }

    sidechainHistory.push (sidechainEnvelope[0] * sidechainEnvelope[0]);

    // At 48000 Hz, 0.1 s in blocks of 512 samples is 9.375, so 9 blocks are kept.
    const auto maxBlocks = std::max (1, (int) ((double) sampleRate * historySeconds / numSamples));

    if (sidechainHistory.size() > maxBlocks)
        sidechainHistory.dropOldest();

    const auto m = sidechainHistory.getSum() / sidechainHistory.size();
    const auto levelDb = m > silentLevel ? 20.0 * std::log10 (m) : (double) silentLevelDb;
    // m is a mean square, so half of 20·log10 is the level of its root: m = 0.01 gives -40, halved
    // to -20 dB.
    sidechainLevelDb = (float) (levelDb * 0.5);
}
