#pragma once

#include <string>
#include <vector>

// The plug-in's diagnostic lines. A notice goes to the system log at notice level (on
// Windows, to the debugger's output). A
// printed line goes to standard output in a program of our own (the standalone
// application, the renderer, the tests); inside a plug-in host, whose standard output
// is the host's, it goes to the system log instead. Formatting uses a fixed stack
// buffer, so a call does not allocate.
namespace Diagnostics
{
    void print (const char* format, ...)  __attribute__ ((format (printf, 1, 2)));
    void notice (const char* format, ...) __attribute__ ((format (printf, 1, 2)));
    // Both for one event, written to the system log once.
    void printAndNotice (const char* format, ...) __attribute__ ((format (printf, 1, 2)));

    // The same for real-time threads: the line is formatted into a preallocated slot
    // and written shortly after by a writer thread, so the caller never blocks on the
    // system log or the terminal. A line that finds every slot taken is dropped.
    void printLater (const char* format, ...)  __attribute__ ((format (printf, 1, 2)));
    void noticeLater (const char* format, ...) __attribute__ ((format (printf, 1, 2)));

    // Writes the lines still waiting from printLater and noticeLater.
    void writePendingLines();

    // Keeps the writer thread of printLater and noticeLater running while one exists.
    class LaterLinesWriter
    {
    public:
        LaterLinesWriter();
        ~LaterLinesWriter();
        LaterLinesWriter (const LaterLinesWriter&) = delete;
        LaterLinesWriter& operator= (const LaterLinesWriter&) = delete;
    };

    // While one exists, every line is also recorded here (used by tests).
    class Capture
    {
    public:
        Capture();
        ~Capture();

        std::vector<std::string> printed() const;
        std::vector<std::string> notices() const;
        int countNoticesContaining (const std::string& text) const;

        void record (bool isNotice, const char* line);

    private:
        struct Lines;
        Lines* lines;
    };
}
