#include "editor/PluginEditor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <thread>

// Opening, refreshing and closing the editor happens on the message thread while
// the host keeps calling processBlock; none of it may reach the audio thread as an
// allocation.
TEST_F (ProcessorFixture, EditorComingAndGoingLeavesTheAudioThreadAllocationFree)
{
    prepare (2, 2, 0);
    processor->setParameterValue (ParamIndex::Phaser_On, 1.0f);
    auto block = makeBlock (256);
    juce::MidiBuffer midi;
    processor->processBlock (block, midi); // the first block settles what a new layout needs

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, allocations { 0 };
    std::thread audio ([&]
    {
        ScopedAllocationCounter counter;
        while (! stop)
        {
            fillDistinct (block);
            processor->processBlock (block, midi);
            ++blocks;
        }
        allocations = counter.getCount();
    });

    for (int round = 0; round < 5; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        processor->setParameterValue (ParamIndex::Phaser_Rate, 0.5f + (float) round);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60); // the refresh and the LED timer run
        processor->editorBeingDeleted (editor.get());
    }
    while (blocks < 50)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_EQ (allocations, 0);
}
