#include "core/PluginProcessor.h"

#include "support/Diagnostics.h"
#include "support/UserPreferences.h"
#include "presets/CocoaStuff.h"

// Preset files and folders: the preset list, the current preset, the default
// preset, the factory presets and the host's view of the list as programs.

namespace
{
const juce::String localSuffix = ".local";
const juce::String defaultPresetName = "QuillfenDefault";

juce::File localPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support").getChildFile ("Quillfen").getChildFile ("userPresets");
}

juce::File mobileDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Mobile Documents")
        .getChildFile (juce::String (kCloudContainerIdentifier).replaceCharacter ('.', '~'))
        .getChildFile ("Documents");
}

// The names of the preset files directly in a folder, the default preset left out.
juce::StringArray presetNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
        if (file.getFileNameWithoutExtension() != defaultPresetName)
            names.add (file.getFileNameWithoutExtension());
    return names;
}

// The part of a name up to and including its last ":", empty without one.
juce::String groupPrefix (const juce::String& name)
{
    return name.containsChar (':') ? name.upToLastOccurrenceOf (":", true, false) : juce::String();
}

bool onMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->isThisTheMessageThread();
}

struct MidiSettings
{
    int channel, progChangeMode, ccReceiveMode, receiveFromDAW;
};

MidiSettings midiSettingsOf (const QuillfenAudioProcessor& p)
{
    return { p.midiChannel, p.midiProgChangeMode, p.midiCCReceiveMode, p.midiReceiveFromDAW };
}

// Puts kept settings back, and into the preferences that the state restore wrote.
void restoreMidiSettings (QuillfenAudioProcessor& p, const MidiSettings& kept)
{
    if (p.midiProgChangeMode != kept.progChangeMode)
        UserPreferences::writeInt ("kAppPrefMidiProgChangeMode", kept.progChangeMode);
    if (p.midiCCReceiveMode != kept.ccReceiveMode)
        UserPreferences::writeInt ("kAppPrefMidiCCReceiveMode", kept.ccReceiveMode);
    p.midiChannel = kept.channel;
    p.midiProgChangeMode = kept.progChangeMode;
    p.midiCCReceiveMode = kept.ccReceiveMode;
    p.midiReceiveFromDAW = kept.receiveFromDAW;
}

void setCurrentPreset (QuillfenAudioProcessor& p, const juce::String& name, int index)
{
    const juce::ScopedLock lock (p.presetLock);
    p.currentUserPreset = name;
    p.currentPresetIndex = index;
}

juce::String nameAt (const std::set<juce::String>& names, int index)
{
    return index >= 0 && index < (int) names.size() ? *std::next (names.begin(), index) : juce::String();
}

// The file of a preset name, or no file for a name that would leave its folder.
juce::File presetFile (QuillfenAudioProcessor& p, const juce::String& name)
{
    const auto stem = name.endsWith (localSuffix) ? name.dropLastCharacters (localSuffix.length()) : name;
    if (! PresetFiles::isSafeName (stem))
        return {};
    return juce::File (p.getFullPathOfPreset (name));
}

juce::File defaultPresetFile (QuillfenAudioProcessor& p)
{
    return p.getPresetDir (0).getChildFile (defaultPresetName + ".json");
}

// Loads the neighbour of the current preset when it is in the same group.
void stepInGroup (QuillfenAudioProcessor& p, bool forward)
{
    juce::String target;
    {
        const juce::ScopedLock lock (p.presetLock);
        const auto current = p.userPresets.find (p.currentUserPreset);
        if (current == p.userPresets.end())
            return;
        if (forward && std::next (current) != p.userPresets.end())
            target = *std::next (current);
        else if (! forward && current != p.userPresets.begin())
            target = *std::prev (current);
        if (target.isEmpty() || groupPrefix (target) != groupPrefix (*current))
            return;
    }
    p.loadUserPreset (target, 0);
}
} // namespace

//==============================================================================
juce::File QuillfenAudioProcessor::getPresetDir (int localOnly)
{
    if (localOnly == 0 && iCloudContainerPath.size() > 1)
        return juce::File (juce::String::fromUTF8 (iCloudContainerPath.c_str()));
    if (localOnly == 1 || iCloudEnabled == 0)
        return localPresetFolder(); // created by the first save

    const auto folder = mobileDocumentsFolder();
    folder.createDirectory();
    return folder;
}

juce::String QuillfenAudioProcessor::getFullPathOfPreset (const juce::String& name)
{
    if (name.endsWith (localSuffix))
        return getPresetDir (1).getFullPathName() + "/" + name.substring (0, name.lastIndexOfIgnoreCase (localSuffix)) + ".json";
    return getPresetDir (0).getFullPathName() + "/" + name + ".json";
}

int QuillfenAudioProcessor::getUserPresetIndx (const juce::String& name) const
{
    const juce::ScopedLock lock (presetLock);
    const auto found = userPresets.find (name);
    return found != userPresets.end() ? (int) std::distance (userPresets.begin(), found) : -1;
}

void QuillfenAudioProcessor::scanPresetFolders()
{
    iCloudEnabled = getCloudDocService()->identityPresent() ? 1 : 0;
    Diagnostics::print ("\nQuillfen iCloud : token = %d  \n", iCloudEnabled);

    std::set<juce::String> names;
    if (! isStandaloneApplication())
    {
        iCloudEnabled = 1;
        const auto cloudFolder = getPresetDir (0);
        if (cloudFolder.isDirectory())
            for (const auto& name : presetNamesIn (cloudFolder))
                names.insert (name);
        else
            iCloudEnabled = 0;
    }

    for (const auto& name : presetNamesIn (localPresetFolder()))
        names.insert (iCloudEnabled != 0 ? name + localSuffix : name);

    const juce::ScopedLock lock (presetLock);
    userPresets = std::move (names);
}

int QuillfenAudioProcessor::loadUserPreset (const juce::String& name, int fromHost)
{
    const int position = getUserPresetIndx (name);
    if (position < 0)
        return 0;

    const auto file = presetFile (*this, name);
    if (! file.existsAsFile())
    {
        Diagnostics::notice ("\nQuillfen : selected preset %s does NOT exists !\n", name.toRawUTF8());
        return -1;
    }

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto kept = midiSettingsOf (*this);

    if (data.getSize() >= 2)
    {
        if (fromHost == 0)
            loadingUserPreset = 1;
        setStateInformation (data.getData(), (int) data.getSize());
    }

    setCurrentPreset (*this, name, position);
    restoreMidiSettings (*this, kept);
    presetModified = 0;

    if (fromHost == 0)
        updateHostDisplay();
    return 0;
}

void QuillfenAudioProcessor::writeUserPreset (const juce::String& name, const juce::String* madeBy, const juce::String* comment)
{
    const auto file = presetFile (*this, name);
    if (file == juce::File())
    {
        Diagnostics::notice ("\nQuillfen preset name : \"%s\" is no valid file name, nothing saved !!!!\n", name.toRawUTF8());
        return;
    }

    // The record carries the new name and texts, so they are set first and put
    // back when the file cannot be written.
    const juce::ScopedLock lock (presetLock);
    const bool listed = userPresets.count (name) != 0;
    const auto before = std::make_tuple (currentUserPreset, presetMadeBy, presetComment);

    if (! listed)
        currentUserPreset = name;
    if (madeBy != nullptr)
        presetMadeBy = *madeBy;
    if (comment != nullptr)
        presetComment = *comment;

    juce::MemoryBlock record;
    getStateInformation (record);
    if (! PresetFiles::replaceAtomically (file, record))
    {
        std::tie (currentUserPreset, presetMadeBy, presetComment) = before;
        Diagnostics::notice (listed ? "\nQuillfen preset file : %s could NOT be written !!!!\n"
                                    : "\nQuillfen preset file : %s could NOT be created !!!!\n",
                             file.getFullPathName().toRawUTF8());
        return;
    }

    if (! listed)
    {
        userPresets.insert (name);
        currentPresetIndex = getUserPresetIndx (name);
    }
    presetModified = 0;
}

void QuillfenAudioProcessor::loadNextUserPreset()
{
    stepInGroup (*this, true);
}

void QuillfenAudioProcessor::loadPrevUserPreset()
{
    stepInGroup (*this, false);
}

void QuillfenAudioProcessor::loadDefault()
{
    juce::MemoryBlock data;
    const auto file = defaultPresetFile (*this);
    if (! file.existsAsFile() || ! file.loadFileAsData (data) || data.getSize() < 2)
        return;

    setStateInformation (data.getData(), (int) data.getSize());
    setCurrentPreset (*this, {}, -1);
}

void QuillfenAudioProcessor::saveCurrentPreset()
{
    const auto name = [this] { const juce::ScopedLock lock (presetLock); return currentUserPreset; }();
    if (name.isNotEmpty())
        writeUserPreset (name, nullptr, nullptr);
}

void QuillfenAudioProcessor::saveAsDefault()
{
    const auto file = defaultPresetFile (*this);
    juce::MemoryBlock record;
    getStateInformation (record);
    if (! PresetFiles::replaceAtomically (file, record))
    {
        Diagnostics::notice ("\nQuillfen default file : %s could NOT be created !!!!\n", file.getFullPathName().toRawUTF8());
        return;
    }
    setCurrentPreset (*this, {}, -1);
}

void QuillfenAudioProcessor::resetToDefault()
{
    for (const auto& [index, def] : sParameterDefs)
        setParameterValue (index, def.defaultValue, 0);

    {
        const juce::ScopedLock lock (presetLock);
        currentPresetIndex = -1;
        presetComment = {};
        presetMadeBy = {};
    }
    loadDefault();
}

void QuillfenAudioProcessor::removeCurrentPreset()
{
    const juce::ScopedLock lock (presetLock);
    if (currentPresetIndex < 0)
        return;

    // A restored project may name a preset that is not listed while the index still
    // points at another one: only the preset that is current by name is removed.
    const auto name = nameAt (userPresets, currentPresetIndex);
    if (name.isEmpty() || name != currentUserPreset)
        return;

    const auto file = presetFile (*this, name);
    if (! file.existsAsFile())
        return;
    if (! file.deleteFile())
    {
        Diagnostics::notice ("\nQuillfen preset file : %s could NOT be deleted !!!!\n", file.getFullPathName().toRawUTF8());
        return;
    }

    userPresets.erase (name);
    currentPresetIndex = -1;
    currentUserPreset = {};
    presetModified = 0;
}

void QuillfenAudioProcessor::copyFactoryPresets()
{
    auto sources = factoryPresetDir.findChildFiles (juce::File::findFiles, false, "*.json");
    sources.sort();

    const juce::ScopedLock lock (presetLock);
    for (const auto& source : sources)
    {
        const auto name = source.getFileNameWithoutExtension();
        const auto destination = presetFile (*this, name);
        if (name == defaultPresetName || destination == juce::File())
            continue;

        // Replaced in one step, so that a failed copy keeps the listed preset.
        juce::MemoryBlock data;
        const bool samePath = destination.getFullPathName().equalsIgnoreCase (source.getFullPathName());
        const bool copied = samePath || (source.loadFileAsData (data) && PresetFiles::replaceAtomically (destination, data));

        if (userPresets.count (name) != 0)
            continue;
        if (! copied)
        {
            Diagnostics::notice ("\nQuillfen factory preset file : %s could NOT be created !!!!\n",
                                 destination.getFullPathName().toRawUTF8());
            return;
        }
        userPresets.insert (name);
        currentUserPreset = name;
        currentPresetIndex = getUserPresetIndx (name);
    }
}

//==============================================================================
// Host programs. Hosts may ask from any thread: reads take the preset lock, and a
// program choice off the message thread is carried over to it.

int QuillfenAudioProcessor::getNumPrograms()
{
    const juce::ScopedLock lock (presetLock);
    return (int) userPresets.size();
}

int QuillfenAudioProcessor::getCurrentProgram()
{
    const juce::ScopedLock lock (presetLock);
    return juce::jmax (0, getUserPresetIndx (currentUserPreset));
}

void QuillfenAudioProcessor::setCurrentProgram (int index)
{
    if (! onMessageThread())
    {
        deferredProgramChange.request (index);
        return;
    }

    loadUserPreset (getProgramName (index), 1);
    refreshEditor();
}

const juce::String QuillfenAudioProcessor::getProgramName (int index)
{
    const juce::ScopedLock lock (presetLock);
    return nameAt (userPresets, index);
}
