/*
 * Turns the command line into one RenderOptions value and supplies the two texts the program
 * prints on request, the usage and the parameter table. parseRenderOptions walks the arguments
 * once from left to right, checks each value as it takes it and gives up at the first mistake with
 * a message in error. Numbers go through parseNumber, and --set goes through parseOverride, which
 * takes the allowed range from sParameterDefs, the same table that describeParameters prints.
 * Paths are only resolved against the working directory here; whether a file exists is left to the
 * caller.
 */
#include "RenderOptions.h"
#include "params/ParameterTable.h"

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be private to this file and main could not link to it. The defaults and limits quoted
// in the text are written by hand, so a change in parseRenderOptions or RenderOptions needs the
// same change here.
const char* const kRenderUsage =
    "Usage: quillfen-render [--in FILE] --out FILE [--preset FILE.json] [--set ID=VALUE]...\n"
    "                       [--bpm N] [--block N] [--sidechain FILE] [--seconds N] [--tail N] [--verbose]\n"
    "       quillfen-render --list-params | --help | --version\n"
    "\n"
    "Renders an audio file (WAV or AIFF) through Quillfen and writes a WAV or AIFF file.\n"
    "Without --in it renders a built-in demo through all four effects in series.\n"
    "At the end it prints the peak, the RMS and the samples the plug-in clipped.\n"
    "\n"
    "  --in FILE         input audio file: PCM of 8, 16, 24 or 32 bits or 32-bit float,\n"
    "                    1 to 16 channels, 8000 to 768000 Hz\n"
    "  --out FILE        output file, 24-bit WAV (.wav) or AIFF (.aif, .aiff) by its\n"
    "                    extension (never the input file)\n"
    "  --preset FILE     state record or preset file (.json) to apply first\n"
    "  --set ID=VALUE    set a parameter by id to a plain value, e.g. --set \"Phaser_On=1\"\n"
    "  --bpm N           host tempo in beats per minute; LFOs with a beat fraction\n"
    "                    follow it, e.g. --set Wah_LFOFrac=8 for one sweep per beat\n"
    "  --block N         block size in samples (default 512)\n"
    "  --sidechain FILE  audio file for the sidechain input (same sample rate); the\n"
    "                    plug-in takes 16 input channels in total, main plus sidechain\n"
    "  --seconds N       length of the demo, or of the rendered part of the input\n"
    "  --tail N          seconds rendered after the input ends (0 to 60)\n"
    "  --verbose         also show the plug-in's own diagnostic lines\n"
    "  --list-params     list the parameter ids with their ranges and defaults\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "Numbers are plain decimals, such as 120 or 0.25.\n";

namespace
{
// A plain decimal number such as -3, 0.25 or .5: no exponent, no hexadecimal, no
// infinity or NaN, which strtod would all take.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto magnitude = trimmed.startsWithChar ('-') || trimmed.startsWithChar ('+') ? trimmed.substring (1) : trimmed;
    // One leading sign is already off, so what remains must be digits with at most one point.
    // "-.5" leaves ".5" and passes; "1e3" fails on the letter, "--5" on the second sign, "1.2.3"
    // because its first and last points differ, and "." because it has no digit.
    if (! magnitude.containsAnyOf ("0123456789") || ! magnitude.containsOnly ("0123456789.")
        || magnitude.indexOfChar ('.') != magnitude.lastIndexOfChar ('.'))
        return std::nullopt;
    return trimmed.getDoubleValue();
}

const char* const plainDecimals = " (plain decimals only, such as 2.5)";

// Handles the value of one --set. On failure it fills error and leaves options as they were.
bool parseOverride (const juce::String& assignment, RenderOptions& options, juce::String& error)
{
    // The split is at the first '=', so "A=1=2" gives the id "A" and the value "1=2", which
    // parseNumber then refuses.
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false);
    if (! assignment.contains ("="))
    {
        error = "--set needs ID=VALUE, got '" + assignment + "'";
        return false;
    }

    const int index = findParameterIndex (id);
    if (index < 0)
    {
        error = "unknown parameter id '" + id + "' (--list-params lists them)";
        return false;
    }

    const auto value = parseNumber (valueText);
    if (! value)
    {
        error = "value '" + valueText + "' for " + id + " is not a number" + plainDecimals;
        return false;
    }

    const auto& def = sParameterDefs.at (index);
    // Both bounds are allowed values. The comparison is made in double, before the value is
    // narrowed to float.
    if (*value < def.minValue || *value > def.maxValue)
    {
        error = "value " + valueText + " for " + id + " is outside its range "
              + juce::String (def.minValue) + " to " + juce::String (def.maxValue);
        return false;
    }

    // Entries are appended, not merged: the same id given twice is stored twice, and as the
    // renderer applies them in order, the last one wins.
    options.overrides.emplace_back (index, (float) *value);
    return true;
}
} // namespace

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Help, version and the parameter list end the parsing at once, so they work without --out
        // and ignore what follows. A mistake that stands before them is still reported instead.
        if (arg == "--help" || arg == "-h")
        {
            options.showHelp = true;
            return options;
        }
        if (arg == "--version")
        {
            options.showVersion = true;
            return options;
        }
        if (arg == "--list-params")
        {
            options.listParams = true;
            return options;
        }
        if (arg == "--verbose")
        {
            options.verbose = true;
            continue;
        }

        // Unknown options are sorted out before a value is taken, so the message names the option
        // itself and not the word after it.
        const bool takesValue = arg == "--in" || arg == "--out" || arg == "--preset" || arg == "--set"
                             || arg == "--bpm" || arg == "--block" || arg == "--sidechain" || arg == "--seconds"
                             || arg == "--tail";
        if (! takesValue)
        {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size())
        {
            error = arg + " needs a value";
            return std::nullopt;
        }

        // Steps past the value, whatever it looks like: in "--in --out" the second word is taken
        // as a file name. A relative path is resolved against the working directory, and an
        // absolute one stays as it is.
        const auto value = args[++i];
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);

        if (arg == "--in") options.input = file;
        else if (arg == "--out") options.output = file;
        else if (arg == "--preset") options.preset = file;
        else if (arg == "--sidechain") options.sidechain = file;
        else if (arg == "--set")
        {
            if (! parseOverride (value, options, error))
                return std::nullopt;
        }
        else
        {
            const auto number = parseNumber (value);
            if (! number)
            {
                error = arg + " value '" + value + "' is not a number" + plainDecimals;
                return std::nullopt;
            }
            if (arg == "--bpm")
            {
                if (*number < 10 || *number > 800) { error = "--bpm must be between 10 and 800"; return std::nullopt; }
                options.bpm = *number;
            }
            else if (arg == "--block")
            {
                // 512.5 is refused because its floor is 512. The upper limit also keeps the
                // conversion to int exact.
                if (*number < 1 || *number > 65536 || *number != std::floor (*number)) { error = "--block must be a whole number from 1 to 65536"; return std::nullopt; }
                options.blockSize = (int) *number;
            }
            else if (arg == "--tail")
            {
                if (*number < 0 || *number > 60) { error = "--tail must be from 0 to 60 seconds"; return std::nullopt; }
                options.tailSeconds = *number;
            }
            else
            {
                // Only --seconds is left for this branch. Zero is refused here, while --tail
                // accepts it as its default of no tail.
                if (*number <= 0 || *number > 3600) { error = "--seconds must be above 0 and at most 3600"; return std::nullopt; }
                options.seconds = *number;
            }
        }
    }

    // A default-constructed File means that --out was not given. The check waits until the loop is
    // done because options may come in any order.
    if (options.output == juce::File())
    {
        error = "--out FILE is required";
        return std::nullopt;
    }
    return options;
}

juce::String describeParameters()
{
    juce::String text = "index  id                      min       max   default\n";
    // Padding widens short text but does not cut long text, so an id of more than 20 characters
    // pushes its row to the right. Ranges and defaults are rounded to two decimals for display.
    for (const auto& [index, def] : sParameterDefs)
        text << juce::String (index).paddedLeft (' ', 5) << "  " << def.name.paddedRight (' ', 20)
             << juce::String (def.minValue, 2).paddedLeft (' ', 8) << juce::String (def.maxValue, 2).paddedLeft (' ', 10)
             << juce::String (def.defaultValue, 2).paddedLeft (' ', 10)
             << (def.automatable != 0 ? "" : "  (not automatable)") << "\n";
    return text;
}
