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

    // From this call on, the process keeps its preferences in memory, starting empty:
    // the store file is neither read nor written and no folder is created. For tools
    // that run the plug-in without a user, such as the renderer; call it before
    // creating a processor.
    void keepInMemory();
    // Whether keepInMemory was called: no user is behind the process.
    bool keptInMemory();
}
