#include "support/Diagnostics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <syslog.h>
#include <thread>

namespace Diagnostics
{
namespace
{
std::atomic<Capture*> activeCapture { nullptr };

void write (bool isNotice, const char* line)
{
    if (isNotice)
        syslog (LOG_NOTICE, "%s", line);
    else
        std::fputs (line, stdout);

    if (auto* capture = activeCapture.load())
        capture->record (isNotice, line);
}

void emit (bool isNotice, const char* format, va_list args)
{
    char line[1024];
    std::vsnprintf (line, sizeof (line), format, args);
    write (isNotice, line);
}

//==============================================================================
// Lines from real-time threads wait in fixed slots; each carries its sequence
// number so the writer keeps their order.
struct LaterLine
{
    enum State : int { free, filling, ready };
    std::atomic<int> state { free };
    std::uint64_t sequence = 0;
    bool isNotice = false;
    char text[256] {};
};

std::array<LaterLine, 64> laterLines;
std::atomic<std::uint64_t> nextSequence { 0 };
std::mutex writingMutex;

void emitLater (bool isNotice, const char* format, va_list args)
{
    const auto sequence = nextSequence.fetch_add (1);
    auto& slot = laterLines[sequence % laterLines.size()];
    int expected = LaterLine::free;
    if (! slot.state.compare_exchange_strong (expected, LaterLine::filling))
        return;

    slot.sequence = sequence;
    slot.isNotice = isNotice;
    std::vsnprintf (slot.text, sizeof (slot.text), format, args);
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

    std::sort (waiting.begin(), waiting.begin() + (std::ptrdiff_t) count,
               [] (const LaterLine* a, const LaterLine* b) { return a->sequence < b->sequence; });
    for (size_t i = 0; i < count; ++i)
    {
        write (waiting[i]->isNotice, waiting[i]->text);
        waiting[i]->state.store (LaterLine::free, std::memory_order_release);
    }
}

LaterLinesWriter::LaterLinesWriter()
{
    auto& shared = writer();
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
    emitLater (false, format, args);
    va_end (args);
}

void noticeLater (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    emitLater (true, format, args);
    va_end (args);
}

void print (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    emit (false, format, args);
    va_end (args);
}

void notice (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    emit (true, format, args);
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

int Capture::countNoticesContaining (const std::string& text) const
{
    int count = 0;
    for (const auto& line : notices())
        count += line.find (text) != std::string::npos ? 1 : 0;
    return count;
}
} // namespace Diagnostics
