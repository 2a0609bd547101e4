/*
 * Lets a text reach the JSON parser only after two cheap checks: its byte count, then a single
 * pass over its nesting. A text that fails either check leaves with a refusal that states the
 * limit, and the parser's own verdict then keeps its default.
 */
#include "core/StateRecordText.h"

#include <algorithm>

namespace StateRecordText
{
namespace
{
// Whether the JSON text nests arrays and objects at most kMaxDepth deep (text inside
// strings does not count).
bool nestsWithinLimit (const char* text, std::size_t length)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        if (inString)
        {
            // Steps over the escaped character, so that in "a\"[" the inner quote does not end the
            // string and the bracket is not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > kMaxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}
} // namespace

Parsed parse (const char* bytes, std::size_t size)
{
    Parsed parsed;
    // A null pointer counts as empty text, which passes both checks and goes to the parser.
    const auto length = bytes != nullptr ? (std::size_t) (std::find (bytes, bytes + size, '\0') - bytes) : 0;
    // Checked first, this bounds the nesting scan and keeps length within the int cast below.
    if (length > kMaxBytes)
        parsed.refusal = "it holds " + juce::String ((juce::int64) length) + " bytes, more than the "
                         + juce::String ((int) kMaxBytes) + " a state record may hold";
    else if (! nestsWithinLimit (bytes, length))
        parsed.refusal = "it nests deeper than the " + juce::String (kMaxDepth) + " levels a state record may have";
    else
        parsed.parsing = juce::JSON::parse (juce::String::fromUTF8 (bytes, (int) length), parsed.value);
    return parsed;
}
} // namespace StateRecordText
