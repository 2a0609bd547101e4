#pragma once

#include <string>
#include <vector>

// The plug-in's diagnostic lines: printed to standard output and/or written to the
// system log at notice level. Formatting uses a fixed stack buffer, so a call does
// not allocate.
namespace Diagnostics
{
    void print (const char* format, ...)  __attribute__ ((format (printf, 1, 2)));
    void notice (const char* format, ...) __attribute__ ((format (printf, 1, 2)));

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
