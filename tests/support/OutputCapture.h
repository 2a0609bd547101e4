#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

// Everything written to a file descriptor (standard output or error) while it exists,
// by any means: stdio, plain writes, the plug-in libraries a host test loads.
class OutputCapture
{
public:
    explicit OutputCapture (int descriptor) : captured (descriptor)
    {
        std::fflush (nullptr);
        kept = ::dup (captured);
        ::dup2 (::fileno (file), captured);
    }

    ~OutputCapture()
    {
        restore();
        std::fclose (file);
    }

    OutputCapture (const OutputCapture&) = delete;
    OutputCapture& operator= (const OutputCapture&) = delete;

    // What was written; the capture ends here.
    std::string text()
    {
        restore();
        std::string written;
        std::rewind (file);
        for (int c; (c = std::fgetc (file)) != EOF;)
            written += (char) c;
        return written;
    }

private:
    void restore()
    {
        if (kept < 0)
            return;
        std::fflush (nullptr);
        ::dup2 (kept, captured);
        ::close (kept);
        kept = -1;
    }

    int captured;
    FILE* file = std::tmpfile();
    int kept = -1;
};
