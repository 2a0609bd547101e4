#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Reading a state record's JSON text, for the plug-in and for every tool that checks
// records. Records are a few kilobytes, nested two levels. The framework's parser needs
// minutes for hundreds of thousands of keys and overflows the stack on deep nesting, so
// anything far outside that shape is refused before the parser sees it.
namespace StateRecordText
{
constexpr std::size_t kMaxBytes = 1 << 20;
constexpr int kMaxDepth = 64;

struct Parsed
{
    juce::var value;                              // void unless the text was parsed
    juce::String refusal;                         // why the text was not parsed at all, or empty
    juce::Result parsing = juce::Result::ok();    // the parser's verdict on a text it saw
};

// The text runs up to its first zero byte or to the end of the bytes.
Parsed parse (const char* bytes, std::size_t size);
} // namespace StateRecordText
