/*
 * Formats diagnostic lines and routes them to the terminal, the system log and the active capture.
 * Direct calls format on their own stack and write at once, while the later variants fill a slot
 * that a background thread empties through the same write function. A slot goes from free to
 * filling to ready and back to free, and that state alone decides which thread may touch its other
 * fields. The background thread runs while at least one LaterLinesWriter exists.
 */
#include "support/Diagnostics.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>
#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <syslog.h>
#endif

namespace Diagnostics
{
namespace
{
std::atomic<Capture*> activeCapture { nullptr };

enum class Kind : int { printed, notice, printedAndNotice };

// Windows has no system log that a program may simply write to: its lines go to the
// debugger's output (DebugView shows them).
void writeToSystemLog (const char* line)
{
   #if JUCE_WINDOWS
    OutputDebugStringA (line);
   #else
    syslog (LOG_NOTICE, "%s", line);
   #endif
}

// An undefined wrapper type counts as a program of our own, so tools that create the processor
// directly still print to the terminal.
bool insidePluginHost()
{
    const auto type = juce::PluginHostType::getPluginLoadedAs();
    return type != juce::AudioProcessor::wrapperType_Undefined && type != juce::AudioProcessor::wrapperType_Standalone;
}

void write (Kind kind, const char* line)
{
    const bool toTerminal = kind != Kind::notice && ! insidePluginHost();
    if (toTerminal)
        std::fputs (line, stdout);
    // A printed line reaches the log only when it could not go to the terminal. With
    // printedAndNotice, a program of our own writes to both, and a plug-in in a host writes a
    // single log line.
    if (kind != Kind::printed || ! toTerminal)
        writeToSystemLog (line);

    if (auto* capture = activeCapture.load())
    {
        if (kind != Kind::notice)
            capture->record (false, line);
        if (kind != Kind::printed)
            capture->record (true, line);
    }
}

void emit (Kind kind, const char* format, va_list args)
{
    char line[1024];
    // Longer lines are cut to 1023 characters plus the terminating null.
    std::vsnprintf (line, sizeof (line), format, args);
    write (kind, line);
}

//==============================================================================
// Lines from real-time threads wait in fixed slots; each carries its sequence
// number so the writer keeps their order.
struct LaterLine
{
    enum State : int { free, filling, ready };
    std::atomic<int> state { free };
    std::uint64_t sequence = 0;
    Kind kind = Kind::printed;
    char text[256] {};
};

std::array<LaterLine, 64> laterLines;
std::atomic<std::uint64_t> nextSequence { 0 };
// Held for a whole drain, so that two threads draining at once cannot write the same slot twice.
std::mutex writingMutex;

void emitLater (Kind kind, const char* format, va_list args)
{
    const auto sequence = nextSequence.fetch_add (1);
    // Only this one slot is tried, without search or wait: sequence 70 maps to slot 70 % 64 = 6,
    // and its line is dropped if slot 6 is still occupied.
    auto& slot = laterLines[sequence % laterLines.size()];
    int expected = LaterLine::free;
    // The exchange lets just one thread claim a free slot, so two callers never format into the
    // same text.
    if (! slot.state.compare_exchange_strong (expected, LaterLine::filling))
        return;

    slot.sequence = sequence;
    slot.kind = kind;
    std::vsnprintf (slot.text, sizeof (slot.text), format, args);
    // The release pairs with the acquire load in writePendingLines, which then sees the complete
    // text, kind and sequence.
    slot.state.store (LaterLine::ready, std::memory_order_release);
}

// The writer thread, shared by all users and stopped when the last one goes. A host
// may exit with a plug-in still alive; the thread is then stopped at exit, since a
// running std::thread destroyed with the program ends it in std::terminate. Made on
// first use, so it outlives every user made before it.
struct Writer
{
    std::mutex mutex;
    int users = 0;
    std::thread thread;
    std::atomic<bool> shouldStop { false };

    ~Writer() { stop(); }

    void start()
    {
        shouldStop = false;
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        shouldStop = true;
        // Callers may hold the mutex during this join, since run never takes it.
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        while (! shouldStop.load())
        {
            writePendingLines();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        // Catches lines that became ready during the last sleep.
        writePendingLines();
    }
};

Writer& writer()
{
    static Writer theWriter;
    return theWriter;
}
} // namespace

void writePendingLines()
{
    std::lock_guard<std::mutex> lock (writingMutex);
    std::array<LaterLine*, laterLines.size()> waiting {};
    size_t count = 0;
    for (auto& slot : laterLines)
        if (slot.state.load (std::memory_order_acquire) == LaterLine::ready)
            waiting[count++] = &slot;

    // Slot order is not line order once the numbers wrap: sequence 64 sits in slot 0 but belongs
    // after sequence 63 in slot 63.
    std::sort (waiting.begin(), waiting.begin() + (std::ptrdiff_t) count,
               [] (const LaterLine* a, const LaterLine* b) { return a->sequence < b->sequence; });
    for (size_t i = 0; i < count; ++i)
    {
        write (waiting[i]->kind, waiting[i]->text);
        // Freed only after the write, as a caller may refill the slot from this moment on.
        waiting[i]->state.store (LaterLine::free, std::memory_order_release);
    }
}

LaterLinesWriter::LaterLinesWriter()
{
    auto& shared = writer();
    // Held across start and stop, so a new first user waits until the previous thread has been
    // joined.
    std::lock_guard<std::mutex> lock (shared.mutex);
    if (shared.users++ == 0)
        shared.start();
}

LaterLinesWriter::~LaterLinesWriter()
{
    auto& shared = writer();
    std::lock_guard<std::mutex> lock (shared.mutex);
    if (--shared.users == 0)
        shared.stop();
}

void printLater (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    emitLater (Kind::printed, format, args);
    va_end (args);
}

void noticeLater (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    emitLater (Kind::notice, format, args);
    va_end (args);
}

void print (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    emit (Kind::printed, format, args);
    va_end (args);
}

void notice (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    emit (Kind::notice, format, args);
    va_end (args);
}

void printAndNotice (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    emit (Kind::printedAndNotice, format, args);
    va_end (args);
}

struct Capture::Lines
{
    mutable std::mutex mutex;
    std::vector<std::string> printed, notices;
};

Capture::Capture() : lines (new Lines) { activeCapture = this; }

Capture::~Capture()
{
    // Drained while this capture is still active, so that lines already waiting are recorded in
    // it.
    writePendingLines();
    {
        std::lock_guard<std::mutex> lock (writingMutex); // the writer thread may be recording
        activeCapture = nullptr;
    }
    delete lines;
}

void Capture::record (bool isNotice, const char* line)
{
    std::lock_guard<std::mutex> lock (lines->mutex);
    (isNotice ? lines->notices : lines->printed).emplace_back (line);
}

std::vector<std::string> Capture::printed() const
{
    // Must come before the lock below: draining calls record, which takes the same non-recursive
    // mutex and would deadlock.
    writePendingLines();
    std::lock_guard<std::mutex> lock (lines->mutex);
    return lines->printed;
}

std::vector<std::string> Capture::notices() const
{
    writePendingLines();
    std::lock_guard<std::mutex> lock (lines->mutex);
    return lines->notices;
}

// Counts matching lines, not occurrences: a notice that holds the text twice adds one, and an
// empty text matches every notice.
int Capture::countNoticesContaining (const std::string& text) const
{
    int count = 0;
    for (const auto& line : notices())
        count += line.find (text) != std::string::npos ? 1 : 0;
    return count;
}
} // namespace Diagnostics
