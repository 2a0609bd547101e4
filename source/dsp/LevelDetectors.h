#pragma once

#include "dsp/FixedFifo.h"

#include <vector>

// Level floor: values of 6.4e-8 or less count as -144 dB.
constexpr double silentLevel = 6.4e-8;
constexpr float silentLevelDb = -144.0f;

// The detectors are built with room for rates up to this; prepare makes room for higher ones.
constexpr float detectorBuiltSampleRate = 192000.0f;

// FIFO of floats with a running sum in double precision, so that rounding does
// not build up over long runs. Storage is allocated at construction and by reserve.
class SummingFifo
{
public:
    explicit SummingFifo (int capacity) : values (capacity) {}

    // Room for `capacity` values, keeping those held; off the audio thread.
    void reserve (int capacity) { values.reserve (capacity); }

    // A full queue drops its oldest value first, so it never grows past capacity.
    void push (float v) noexcept;
    void dropOldest() noexcept;

    // n pushes of the squares of x, each followed by dropOldest, into a queue that
    // holds a value and has room for one more: one pass that keeps the sum in a register.
    void pushSquaresDroppingOldest (const float* x, int n) noexcept;
    void clear() noexcept;

    int size() const noexcept { return values.size(); }
    int capacity() const noexcept { return values.capacity(); }
    double getSum() const noexcept { return sum; }

    // Sum of the newest `count` values (all of them when fewer are held).
    double sumOfNewest (int count) const noexcept;

private:
    FixedFifo<float> values;
    double sum = 0.0;
};

// Sliding mean-square window of a fixed time span.
class LevelWindow
{
public:
    static constexpr int windowMs = 20;
    static constexpr int constructionLength = 1000;

    explicit LevelWindow (int initialLength = constructionLength);

    // Makes room for the window at sampleRate, keeping the values held; the room never
    // shrinks. Allocates when it grows: call off the audio thread.
    void prepare (float sampleRate);

    // Once per block, before the samples: the length follows the sample rate (within
    // the room prepared) and surplus values leave the window at once.
    void updateLength (float sampleRate) noexcept;

    // Per sample, with the squared sample.
    void push (float v) noexcept;

    // As push with the square of each of n samples, for a block whose means in
    // between nobody reads: the window and the final mean are the same.
    void pushSquaresOf (const float* x, int n) noexcept;

    // Empties the window; the length stays.
    void clear() noexcept;

    float getMean() const noexcept { return mean; }
    int getLength() const noexcept { return length; }
    int size() const noexcept { return values.size(); }

private:
    static int lengthAt (float sampleRate) noexcept { return (int) ((double) sampleRate * windowMs / 1000.0); }

    // One value more than the window: a push comes before the drop.
    SummingFifo values { lengthAt (detectorBuiltSampleRate) + 1 };
    int length;
    float mean = 0.0f;
};

// About one second of per-block mean squares of a channel, with the gain that
// brings its RMS to 0.8 and the level of its last five blocks.
class BlockHistory
{
public:
    // Makes room for the history at sampleRate, keeping it; off the audio thread.
    void prepare (float sampleRate) { blockHistory.reserve (longestHistory (sampleRate)); }

    // Once per block, before the samples, with the channel window's mean square.
    void update (float meanSquare, float sampleRate, int blockLength) noexcept;

    int size() const noexcept { return blockHistory.size(); }

    // 0.8 / rms limited to 40 when 0 < rms < 0.8, otherwise 1.
    float getAutoGain() const noexcept { return autoGain; }

    // 20·log10 of the RMS of the newest five blocks, -144 when that RMS is silent.
    float getRecentLevelDb() const noexcept { return recentLevelDb; }

private:
    static constexpr int recentBlocks = 5;

    // The longest history is a second of one-sample blocks, with one value more for
    // the push before the drop.
    static int longestHistory (float sampleRate) noexcept { return (int) sampleRate + 1; }

    SummingFifo blockHistory { longestHistory (detectorBuiltSampleRate) };
    float autoGain = 1.0f;
    float recentLevelDb = silentLevelDb;
};

// The processor's sidechain detector: a 20 ms RMS envelope per sample and the
// level of about the last 100 ms of blocks.
class SidechainDetector
{
public:
    // Makes room for the window and the history at sampleRate and sizes the envelope
    // for blocks of up to maxBlockSize samples. Allocates: call off the audio thread.
    void prepare (float sampleRate, int maxBlockSize);

    // Once per block with the sidechain's first channel. Only a block longer than
    // any prepared for grows the envelope (and allocates).
    void process (const float* sidechain, int numSamples, float sampleRate);

    // A block without a sidechain: the level is -144 dB and the envelope is left alone.
    void processWithoutSidechain() noexcept { sidechainLevelDb = silentLevelDb; }

    // One value per sample of the last block.
    const float* getEnvelope() const noexcept { return sidechainEnvelope.data(); }
    float getLevelDb() const noexcept { return sidechainLevelDb; }

private:
    static constexpr double historySeconds = 0.1;

    // As the block history: the longest is that of one-sample blocks.
    static int longestHistory (float sampleRate) noexcept { return (int) (sampleRate * historySeconds) + 1; }

    void growEnvelope (int numSamples);

    LevelWindow sidechainWindow;
    std::vector<float> sidechainEnvelope;
    SummingFifo sidechainHistory { longestHistory (detectorBuiltSampleRate) };
    float sidechainLevelDb = silentLevelDb;
};
