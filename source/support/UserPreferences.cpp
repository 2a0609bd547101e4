/*
 * Stores preferences as strings, either in an XML settings file or in a map that lives as long as
 * the process. Integers pass through the string functions as text. One mutex guards the mode, the
 * map and the file access, and each file access opens the store anew. The switch to memory is
 * one-way and copies nothing from the file.
 */
#include "support/UserPreferences.h"

#include <juce_data_structures/juce_data_structures.h>
#include "support/Diagnostics.h"

#include <map>
#include <mutex>

namespace UserPreferences
{
namespace
{
std::mutex storeMutex;
bool inMemory = false;
std::map<juce::String, juce::String> memoryValues;

// Opened per call: calls are rare, and no store object outlives the framework.
std::unique_ptr<juce::PropertiesFile> openStore()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Quillfen";
    options.filenameSuffix = ".settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // saved explicitly below
    return std::make_unique<juce::PropertiesFile> (storeFile(), options);
}
} // namespace

juce::File storeFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Quillfen")
               .getChildFile ("Quillfen.settings");
}

void keepInMemory()
{
    std::lock_guard<std::mutex> lock (storeMutex);
    inMemory = true;
}

bool keptInMemory()
{
    std::lock_guard<std::mutex> lock (storeMutex);
    return inMemory;
}

int readInt (const juce::String& key)
{
    // Takes no lock itself, because readString locks the non-recursive storeMutex. Text that does
    // not start with a number reads 0.
    return readString (key).getIntValue();
}

void writeInt (const juce::String& key, int value)
{
    writeString (key, juce::String (value));
}

juce::String readString (const juce::String& key)
{
    std::lock_guard<std::mutex> lock (storeMutex);
    if (inMemory)
    {
        const auto found = memoryValues.find (key);
        return found != memoryValues.end() ? found->second : juce::String();
    }
    return openStore()->getValue (key);
}

void writeString (const juce::String& key, const juce::String& value)
{
    std::lock_guard<std::mutex> lock (storeMutex);
    if (inMemory)
    {
        memoryValues[key] = value;
        return;
    }
    // Only a write creates the folder; reading leaves the disk as it was.
    storeFile().getParentDirectory().createDirectory();
    auto store = openStore();
    store->setValue (key, value);
    // Setting a value equal to the stored one leaves nothing to save, which counts as success.
    if (! store->saveIfNeeded())
        Diagnostics::notice ("Quillfen could not write the preferences file %s", storeFile().getFullPathName().toRawUTF8());
}
} // namespace UserPreferences
