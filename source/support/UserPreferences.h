#pragma once

#include <juce_core/juce_core.h>

// The standalone application's persistent integer settings, stored in
// "Quillfen/Quillfen.settings" under the user's application data folder.
// Safe to call from any thread; a key that was never written reads 0.
namespace UserPreferences
{
    int readInt (const juce::String& key);
    void writeInt (const juce::String& key, int value);
    // A key that was never written reads empty.
    juce::String readString (const juce::String& key);
    void writeString (const juce::String& key, const juce::String& value);

    juce::File storeFile();
}
