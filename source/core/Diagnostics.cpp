/*
 * Formats printf-style lines and sends each to one sink, standard output or the system log. Both
 * entry points go through emit, which then passes the finished line to the registered capture, if
 * there is one.
 */
#include "core/Diagnostics.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace Diagnostics
{
namespace
{
std::atomic<Capture*> activeCapture { nullptr };

void emit (bool isNotice, const char* format, va_list args)
{
    // Holds 1023 characters and the terminator: a line of 1500 loses its last 477, in the capture
    // too.
    char line[1024];
    std::vsnprintf (line, sizeof (line), format, args);

    // The "%s" keeps a percent sign in the finished text from being read as a format again.
    if (isNotice)
        syslog (LOG_NOTICE, "%s", line);
    else
        std::fputs (line, stdout);

    if (auto* capture = activeCapture.load())
        capture->record (isNotice, line);
}
} // namespace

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
    activeCapture = nullptr;
    delete lines;
}

void Capture::record (bool isNotice, const char* line)
{
    std::lock_guard<std::mutex> lock (lines->mutex);
    (isNotice ? lines->notices : lines->printed).emplace_back (line);
}

std::vector<std::string> Capture::printed() const
{
    std::lock_guard<std::mutex> lock (lines->mutex);
    // The copy is made under the lock, so the caller can walk it while other threads record.
    return lines->printed;
}

std::vector<std::string> Capture::notices() const
{
    std::lock_guard<std::mutex> lock (lines->mutex);
    return lines->notices;
}

// Counts lines, not occurrences: a notice holding the text twice adds 1, and an empty text matches
// every notice.
int Capture::countNoticesContaining (const std::string& text) const
{
    int count = 0;
    for (const auto& line : notices())
        count += line.find (text) != std::string::npos ? 1 : 0;
    return count;
}
} // namespace Diagnostics
