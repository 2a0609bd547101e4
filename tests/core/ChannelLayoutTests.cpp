/*
 * Checks which bus layouts the processor accepts, how its channel counts follow a layout change,
 * and what a bypassed block does to samples, block length, parameter snapshot and transport state.
 * prepare takes the main input, output and sidechain channel counts in that order, then optionally
 * rate and block length. processBlockBypassed works in place, so tests that compare samples copy
 * the block before the call.
 */
#include "support/Diagnostics.h"
#include "support/ProcessorFixture.h"

using Layouts = ProcessorFixture;

TEST_F (Layouts, AcceptsLayoutsWhoseOutputIsAtLeastTheInput)
{
    // The output needs at least as many channels as the main input. The sidechain has no say: 2 in
    // and 2 out pass even with 16 sidechain channels. A missing main input is accepted, too.
    const struct { int in, out, sidechain; bool accepted; } cases[] {
        { 1, 2, 0, true }, { 2, 2, 0, true }, { 2, 1, 0, false }, { 8, 8, 8, true },
        { 0, 2, 0, true }, { 1, 0, 0, false }, { 6, 8, 1, true }, { 2, 2, 16, true },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { channels (c.in), channels (c.sidechain) };
        layout.outputBuses = { channels (c.out) };
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted)
            << c.in << " in, " << c.out << " out, " << c.sidechain << " sidechain";
    }
}

TEST_F (Layouts, LayoutChangeUpdatesTheCountsAndLogs)
{
    Diagnostics::Capture log;
    prepare (2, 4, 1);
    EXPECT_EQ (processor->numInChannels, 2);
    EXPECT_EQ (processor->totalInChannels, 3);
    // The total is main input plus sidechain, here 2 + 1 = 3.
    EXPECT_GE (log.countNoticesContaining ("\nQuillfen numChannelsChanged  In chan 2  Out chan 4  total In 3\n"), 1);

    prepare (8, 8, 8);
    EXPECT_EQ (processor->numInChannels, 8);
    EXPECT_EQ (processor->totalInChannels, 16);
}

TEST_F (Layouts, BypassPassesStereoThroughUnchanged)
{
    prepare (2, 2, 0);
    auto block = makeBlock (256);
    fillDistinct (block);
    const auto input = block;
    juce::MidiBuffer midi;
    processor->processBlockBypassed (block, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (block.getSample (c, i), input.getSample (c, i));
}

TEST_F (Layouts, BypassWithMonoInputSilencesTheSecondOutputEvenWithASidechain)
{
    // Inputs and outputs share the buffer's channels, so with a mono main input the sidechain
    // arrives in channel 1, which is also the second output. Clearing from the total input count
    // instead of the main one would let it through.
    for (int sidechain : { 0, 1 })
    {
        prepare (1, 2, sidechain);
        auto block = makeBlock (128);
        fillDistinct (block);
        const auto input = block;
        juce::MidiBuffer midi;
        processor->processBlockBypassed (block, midi);

        EXPECT_EQ (block.getSample (0, 100), input.getSample (0, 100));
        EXPECT_EQ (block.getMagnitude (1, 0, 128), 0.0f) << "sidechain channels: " << sidechain;
    }
}

TEST_F (Layouts, BypassClearsChannelsBeyondSixteen)
{
    prepare (16, 18, 0);
    auto block = makeBlock (64);
    fillDistinct (block);
    juce::MidiBuffer midi;
    processor->processBlockBypassed (block, midi);
    EXPECT_GT (block.getMagnitude (15, 0, 64), 0.0f);
    EXPECT_EQ (block.getMagnitude (16, 0, 64), 0.0f);
    EXPECT_EQ (block.getMagnitude (17, 0, 64), 0.0f);
}

TEST_F (Layouts, BypassKeepsTheBlockLengthAndSnapshotCurrent)
{
    prepare (2, 2, 0, 48000.0, 512);
    processor->setParameterValue (ParamIndex::Wah_Freq, 1000.0f);
    Diagnostics::Capture log;

    auto block = makeBlock (100);
    juce::MidiBuffer midi;
    processor->processBlockBypassed (block, midi);
    // The second block has the same length, so the change must still be logged just once.
    processor->processBlockBypassed (block, midi);

    EXPECT_EQ (processor->blockSize, 100);
    EXPECT_EQ (log.countNoticesContaining ("Quillfen processBlock blocksize changed to 100  (was 512)"), 1);
    EXPECT_EQ (processor->parameters[ParamIndex::Wah_Freq], 1000.0f);

    // An empty block must not replace the known length with 0.
    auto empty = makeBlock (0);
    processor->processBlockBypassed (empty, midi);
    EXPECT_EQ (processor->blockSize, 100);
}

TEST_F (Layouts, BypassFollowsTheHostTransport)
{
    prepare (2, 2, 0);
    auto block = makeBlock (64);
    juce::MidiBuffer midi;

    processor->processBlockBypassed (block, midi);
    EXPECT_EQ (processor->wasPlaying, 0);
    playHead.playing = true;
    processor->processBlockBypassed (block, midi);
    EXPECT_EQ (processor->wasPlaying, 1);
}
