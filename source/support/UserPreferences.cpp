#include "support/UserPreferences.h"

#include <juce_data_structures/juce_data_structures.h>
#include "support/Diagnostics.h"

#include <mutex>

namespace UserPreferences
{
namespace
{
std::mutex storeMutex;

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

int readInt (const juce::String& key)
{
    std::lock_guard<std::mutex> lock (storeMutex);
    return openStore()->getIntValue (key, 0);
}

void writeInt (const juce::String& key, int value)
{
    writeString (key, juce::String (value));
}

juce::String readString (const juce::String& key)
{
    std::lock_guard<std::mutex> lock (storeMutex);
    return openStore()->getValue (key);
}

void writeString (const juce::String& key, const juce::String& value)
{
    std::lock_guard<std::mutex> lock (storeMutex);
    storeFile().getParentDirectory().createDirectory();
    auto store = openStore();
    store->setValue (key, value);
    if (! store->saveIfNeeded())
        Diagnostics::notice ("Quillfen could not write the preferences file %s", storeFile().getFullPathName().toRawUTF8());
}
} // namespace UserPreferences
