#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

// What the command line asks the renderer to do.
struct RenderOptions
{
    juce::File input, output, preset, sidechain;
    std::vector<std::pair<int, float>> overrides; // parameter index, plain value
    std::optional<double> bpm;
    int blockSize = 512;
    std::optional<double> seconds;
    double tailSeconds = 0.0; // rendered after the input ends, with silence going in
    bool verbose = false; // the plug-in's own diagnostic lines go to standard output too
    bool showHelp = false;
    bool showVersion = false;
    bool listParams = false;
};

// Parses the arguments; on a mistake returns nothing and sets error to a message for the user.
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error);

extern const char* const kRenderUsage;

// One line per parameter: id, range and default, in index order.
juce::String describeParameters();
