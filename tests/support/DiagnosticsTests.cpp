#include "support/Diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// A host may exit while a plug-in instance (and with it the writer of real-time lines)
// is still alive; the process must still end normally.
TEST (DiagnosticsDeathTest, ExitWithTheLineWriterStillRunningEndsNormally)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            // Never destroyed, as by such a host (and kept off the heap, which a leak
            // checker would report).
            alignas (Diagnostics::LaterLinesWriter) static unsigned char storage[sizeof (Diagnostics::LaterLinesWriter)];
            new (storage) Diagnostics::LaterLinesWriter;
            Diagnostics::printLater ("written at exit\n");
            std::exit (0);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST (Diagnostics, LinesFromRealTimeThreadsArriveInOrder)
{
    Diagnostics::Capture capture;
    Diagnostics::LaterLinesWriter writer;
    for (int i = 0; i < 10; ++i)
        Diagnostics::printLater ("line %d\n", i);
    Diagnostics::writePendingLines();

    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back ("line " + std::to_string (i) + "\n");
    EXPECT_EQ (capture.printed(), expected);
}
