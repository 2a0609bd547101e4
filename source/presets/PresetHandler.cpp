#include "presets/PresetHandler.h"

#include "params/ParameterTable.h"
#include "presets/CocoaStuff.h"
#include "support/Diagnostics.h"
#include "support/UserPreferences.h"

// Preset files and folders: the preset list, the current preset, the default
// preset, the factory presets and the host's view of the list as programs.

namespace
{
const juce::String localSuffix = ".local";
const juce::String defaultPresetName = "QuillfenDefault";

#if JUCE_MAC
juce::File localPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support").getChildFile ("Quillfen").getChildFile ("userPresets");
}

// The cloud folder until the container lookup reports its path; created when missing.
juce::File cloudFolderBeforeLookup()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Mobile Documents")
                            .getChildFile (juce::String (kCloudContainerIdentifier).replaceCharacter ('.', '~'))
                            .getChildFile ("Documents");
    folder.createDirectory();
    return folder;
}

bool cloudFolderAvailable (const juce::File& folder) { return folder.isDirectory(); }
#else
// User data follows the XDG base directories on Linux ($XDG_DATA_HOME, by default
// ~/.local/share) and lives in the application data folder (%APPDATA%) on Windows.
juce::File localPresetFolder()
{
   #if JUCE_WINDOWS
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome) ? juce::File (dataHome)
                                                             : juce::File ("~/.local/share");
   #endif
    return base.getChildFile ("Quillfen").getChildFile ("Presets");
}

// The cloud folder is the synced folder chosen in the preferences, and nothing else:
// without one the cloud is off and no folder is made up.
juce::File cloudFolderBeforeLookup()
{
    const auto chosen = getCloudDocService()->lookUpDocumentFolder();
    return chosen.empty() ? juce::File() : juce::File (juce::String::fromUTF8 (chosen.c_str()));
}

// A chosen folder counts before it exists: the sync client or the first save makes it.
bool cloudFolderAvailable (const juce::File& folder) { return folder != juce::File(); }

// Earlier builds kept presets in macOS paths under ~/.config; their presets move once.
void moveEarlierPresetFolders()
{
    const auto config = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto cloudRoot = config.getChildFile ("Mobile Documents");
    const auto cloudContainer = cloudRoot.getChildFile (juce::String (kCloudContainerIdentifier).replaceCharacter ('.', '~'));
    const auto localRoot = config.getChildFile ("Application Support");
    const auto localQuillfen = localRoot.getChildFile ("Quillfen");

    const auto cloudDocuments = cloudContainer.getChildFile ("Documents");
    const auto localPresets = localQuillfen.getChildFile ("userPresets");

    // The cloud folder first: the plug-in listed and used it, so its default preset wins.
    for (const auto& earlier : { cloudDocuments, localPresets })
    {
        if (! earlier.isDirectory())
            continue;
        const int kept = PresetFiles::movePresets (earlier, localPresetFolder());
        Diagnostics::notice ("Quillfen moved the presets of %s to %s%s", earlier.getFullPathName().toRawUTF8(),
                             localPresetFolder().getFullPathName().toRawUTF8(), kept > 0 ? " (some could not be moved)" : "");
    }

    for (const auto& folder : { cloudDocuments, cloudContainer, cloudRoot, localPresets, localQuillfen, localRoot })
        PresetFiles::removeIfEmpty (folder);
}
#endif

// The preset names of the files directly in a folder, the default preset left out. A
// preset with a file of each form gives its name twice.
juce::StringArray presetNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
        if (const auto name = PresetFiles::presetNameOf (file.getFileNameWithoutExtension()); name != defaultPresetName)
            names.add (name);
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

juce::String nameAt (const std::set<juce::String>& names, int index)
{
    return index >= 0 && index < (int) names.size() ? *std::next (names.begin(), index) : juce::String();
}
} // namespace

void DeferredProgramChange::request (int index)
{
    pending = (std::uint64_t) restores.load() << 32 | (std::uint32_t) index;
    triggerAsyncUpdate();
}

std::unique_lock<std::recursive_mutex> DeferredProgramChange::beginStateRestore()
{
    std::unique_lock<std::recursive_mutex> lock (restoring);
    ++restores;
    return lock;
}

void DeferredProgramChange::handleAsyncUpdate()
{
    const std::lock_guard<std::recursive_mutex> lock (restoring);
    const auto request = pending.load();
    if ((std::uint32_t) (request >> 32) != restores.load())
        return Diagnostics::notice ("Quillfen : program %d chosen before the state was restored, not loaded",
                                    (int) (std::uint32_t) request);
    apply ((int) (std::uint32_t) request);
}

//==============================================================================
PresetLibrary::PresetLibrary (PluginControl& controlToUse, juce::AudioProcessor::WrapperType wrapperType)
    : control (controlToUse),
      standalone (wrapperType == juce::AudioProcessor::wrapperType_Standalone),
      factoryPresetDir (PresetFiles::factoryFolder (wrapperType))
{
}

PresetLibrary::~PresetLibrary()
{
    if (sCloudScanner != nullptr)
        sCloudScanner->remove_callback_client (this);
}

//==============================================================================
juce::File PresetLibrary::getPresetDir (int localOnly)
{
    if (localOnly == 0 && iCloudContainerPath.size() > 1)
        return juce::File (juce::String::fromUTF8 (iCloudContainerPath.c_str()));
    const auto cloudFolder = localOnly == 1 || iCloudEnabled == 0 ? juce::File() : cloudFolderBeforeLookup();
    return cloudFolder != juce::File() ? cloudFolder : localPresetFolder(); // the local one is made by the first save
}

juce::String PresetLibrary::getFullPathOfPreset (const juce::String& name)
{
    if (name.endsWith (localSuffix))
        return PresetFiles::fileIn (getPresetDir (1), PresetFiles::fileNameOf (name.substring (0, name.lastIndexOfIgnoreCase (localSuffix))))
            .getFullPathName();
    return PresetFiles::fileIn (getPresetDir (0), PresetFiles::fileNameOf (name)).getFullPathName();
}

int PresetLibrary::getUserPresetIndx (const juce::String& name) const
{
    const juce::ScopedLock lock (presetLock);
    return indexOf (name);
}

int PresetLibrary::indexOf (const juce::String& name) const
{
    const auto found = userPresets.find (name);
    return found != userPresets.end() ? (int) std::distance (userPresets.begin(), found) : -1;
}

// The file of a preset name, or no file for a name that would leave its folder.
juce::File PresetLibrary::presetFile (const juce::String& name)
{
    const auto stem = name.endsWith (localSuffix) ? name.dropLastCharacters (localSuffix.length()) : name;
    if (! PresetFiles::isSafeName (stem))
        return {};
    return juce::File (getFullPathOfPreset (name));
}

// The file that a load or a removal finds: the form saves write, else the one an
// earlier build wrote. The first wins when both are there.
juce::File PresetLibrary::storedPresetFile (const juce::String& name)
{
    const auto file = presetFile (name);
    const auto earlier = PresetFiles::earlierFormOf (file);
    return file.existsAsFile() || ! earlier.existsAsFile() ? file : earlier;
}

// Windows and macOS take names that differ only in case for one file name, so a new
// name is the listed preset it matches that way, and saving it saves over that preset
// rather than making a file that those systems would merge with it. An exact match
// comes first: Linux folders may hold both.
juce::String PresetLibrary::listedSpellingOf (const juce::String& name) const
{
    const juce::ScopedLock lock (presetLock);
    if (userPresets.count (name) != 0)
        return name;
    for (const auto& listedName : userPresets)
        if (listedName.equalsIgnoreCase (name) && listedName.endsWith (localSuffix) == name.endsWith (localSuffix))
            return listedName;
    return name;
}

juce::File PresetLibrary::defaultPresetFile()
{
    return getPresetDir (0).getChildFile (PresetFiles::fileNameOf (defaultPresetName));
}

void PresetLibrary::setCurrentPreset (const juce::String& name, int index)
{
    const juce::ScopedLock lock (presetLock);
    currentUserPreset = name;
    currentPresetIndex = index;
}

void PresetLibrary::scanPresetFolders()
{
#if ! JUCE_MAC
    // A tool without a user (the renderer) leaves the user's folders alone.
    if (! UserPreferences::keptInMemory())
        moveEarlierPresetFolders();
#endif
    iCloudEnabled = getCloudDocService()->identityPresent() ? 1 : 0;
    Diagnostics::print ("\nQuillfen iCloud : token = %d  \n", iCloudEnabled.load());

    std::set<juce::String> names;
    if (! standalone)
    {
        iCloudEnabled = 1;
        const auto cloudFolder = getPresetDir (0); // the local folder when there is no cloud folder
        if (cloudFolder != localPresetFolder() && cloudFolderAvailable (cloudFolder))
            for (const auto& name : presetNamesIn (cloudFolder))
                names.insert (name);
        else
            iCloudEnabled = 0;
    }

    for (const auto& name : presetNamesIn (localPresetFolder()))
        names.insert (iCloudEnabled != 0 ? name + localSuffix : name);

    const juce::ScopedLock lock (presetLock);
    userPresets = std::move (names);
    currentPresetIndex = indexOf (currentUserPreset);
}

//==============================================================================
int PresetLibrary::loadUserPreset (const juce::String& name, int fromHost)
{
    const int position = getUserPresetIndx (name);
    if (position < 0)
        return 0;

    const auto file = storedPresetFile (name);
    if (! file.existsAsFile())
    {
        Diagnostics::notice ("\nQuillfen : selected preset %s does NOT exists !\n", name.toRawUTF8());
        return -1;
    }

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    if (data.getSize() >= 2)
    {
        if (fromHost == 0)
            loadingUserPreset = 1;
        control.restorePreset (data);
    }

    setCurrentPreset (name, position);
    presetModified = 0;

    if (fromHost == 0)
        control.programListChanged();
    return 0;
}

bool PresetLibrary::writeUserPreset (const juce::String& requestedName, const juce::String* madeBy, const juce::String* comment)
{
    const auto name = listedSpellingOf (requestedName);
    const auto file = presetFile (name);
    if (file == juce::File())
    {
        Diagnostics::notice ("\nQuillfen preset name : \"%s\" is no valid file name, nothing saved !!!!\n", name.toRawUTF8());
        return false;
    }

    // The record carries the new name and texts; they become current once the file is written.
    bool listed = false;
    PresetTexts texts;
    {
        const juce::ScopedLock lock (presetLock);
        listed = userPresets.count (name) != 0;
        texts = { listed ? currentUserPreset : name,
                  comment != nullptr ? *comment : presetComment,
                  madeBy != nullptr ? *madeBy : presetMadeBy };
    }

    if (! PresetFiles::replaceAtomically (file, control.saveState (texts)))
    {
        Diagnostics::notice (listed ? "\nQuillfen preset file : %s could NOT be written !!!!\n"
                                    : "\nQuillfen preset file : %s could NOT be created !!!!\n",
                             file.getFullPathName().toRawUTF8());
        return false;
    }
    // Only now that the preset is safe in its new form does its earlier file go.
    if (const auto earlier = PresetFiles::earlierFormOf (file); earlier.existsAsFile() && ! earlier.deleteFile())
        Diagnostics::notice ("\nQuillfen preset file : %s could NOT be deleted !!!!\n", earlier.getFullPathName().toRawUTF8());

    {
        const juce::ScopedLock lock (presetLock);
        currentUserPreset = texts.name;
        presetComment = texts.comment;
        presetMadeBy = texts.madeBy;
        if (! listed)
        {
            userPresets.insert (name);
            currentPresetIndex = indexOf (name);
        }
    }
    presetModified = 0;
    return true;
}

// Loads the neighbour of the current preset when it is in the same group.
void PresetLibrary::stepInGroup (bool forward)
{
    juce::String target;
    {
        const juce::ScopedLock lock (presetLock);
        const auto current = userPresets.find (currentUserPreset);
        if (current == userPresets.end())
            return;
        if (forward && std::next (current) != userPresets.end())
            target = *std::next (current);
        else if (! forward && current != userPresets.begin())
            target = *std::prev (current);
        if (target.isEmpty() || groupPrefix (target) != groupPrefix (*current))
            return;
    }
    loadUserPreset (target, 0);
}

void PresetLibrary::loadNextUserPreset()
{
    stepInGroup (true);
}

void PresetLibrary::loadPrevUserPreset()
{
    stepInGroup (false);
}

void PresetLibrary::loadDefault()
{
    juce::MemoryBlock data;
    const auto file = defaultPresetFile();
    if (! file.existsAsFile() || ! file.loadFileAsData (data) || data.getSize() < 2)
        return;

    control.restoreState (data);
    setCurrentPreset ({}, -1);
}

bool PresetLibrary::saveCurrentPreset()
{
    const auto name = getPresetTexts().name;
    return name.isNotEmpty() && writeUserPreset (name, nullptr, nullptr);
}

bool PresetLibrary::saveAsDefault()
{
    const auto file = defaultPresetFile();
    if (! PresetFiles::replaceAtomically (file, control.saveState (getPresetTexts())))
    {
        Diagnostics::notice ("\nQuillfen default file : %s could NOT be created !!!!\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    setCurrentPreset ({}, -1);
    return true;
}

void PresetLibrary::resetToDefault()
{
    for (const auto& [index, def] : sParameterDefs)
        control.setParameterValue (index, def.defaultValue, 0);

    {
        const juce::ScopedLock lock (presetLock);
        currentPresetIndex = -1;
        presetComment = {};
        presetMadeBy = {};
    }
    loadDefault();
}

bool PresetLibrary::removeCurrentPreset()
{
    // A restored project may name a preset that is not listed while the index still
    // points at another one: only the preset that is current by name is removed.
    juce::String name;
    {
        const juce::ScopedLock lock (presetLock);
        if (currentPresetIndex < 0)
            return false;
        name = nameAt (userPresets, currentPresetIndex);
        if (name.isEmpty() || name != currentUserPreset)
            return false;
    }

    // Both forms go, or the name would come back with the next listing.
    const auto file = presetFile (name);
    const auto earlier = PresetFiles::earlierFormOf (file);
    if (! file.existsAsFile() && ! earlier.existsAsFile())
        return false;
    for (const auto& form : { file, earlier })
        if (form.existsAsFile() && ! form.deleteFile())
        {
            Diagnostics::notice ("\nQuillfen preset file : %s could NOT be deleted !!!!\n", form.getFullPathName().toRawUTF8());
            return false;
        }

    {
        const juce::ScopedLock lock (presetLock);
        userPresets.erase (name);
        currentPresetIndex = -1;
        currentUserPreset = {};
    }
    presetModified = 0;
    return true;
}

void PresetLibrary::copyFactoryPresets()
{
    auto sources = factoryPresetDir.findChildFiles (juce::File::findFiles, false, "*.json");
    sources.sort();

    for (const auto& source : sources)
    {
        const auto name = PresetFiles::presetNameOf (source.getFileNameWithoutExtension());
        const auto destination = presetFile (name);
        // The user's preset of that name stays, whichever form or case its file has.
        if (name == defaultPresetName || destination == juce::File() || storedPresetFile (name).exists()
            || listedSpellingOf (name) != name)
            continue;

        juce::MemoryBlock data;
        if (! source.loadFileAsData (data) || ! PresetFiles::replaceAtomically (destination, data))
        {
            Diagnostics::notice ("\nQuillfen factory preset file : %s could NOT be created !!!!\n",
                                 destination.getFullPathName().toRawUTF8());
            return;
        }

        const juce::ScopedLock lock (presetLock);
        userPresets.insert (name);
        currentPresetIndex = indexOf (currentUserPreset);
    }
}

//==============================================================================
// Host programs. Hosts may ask from any thread: reads take the preset lock, and a
// program choice off the message thread is carried over to it.

int PresetLibrary::getNumPrograms() const
{
    const juce::ScopedLock lock (presetLock);
    return (int) userPresets.size();
}

int PresetLibrary::getCurrentProgram() const
{
    const juce::ScopedLock lock (presetLock);
    return juce::jmax (0, indexOf (currentUserPreset));
}

void PresetLibrary::setCurrentProgram (int index)
{
    if (! onMessageThread())
    {
        deferredProgramChange.request (index);
        return;
    }

    const auto name = getProgramName (index);
    if (name.isNotEmpty() && name != getPresetTexts().name)
    {
        loadUserPreset (name, 1);
        hostToldOfProgram = true;
    }
    control.refreshEditor();
}

juce::String PresetLibrary::getProgramName (int index) const
{
    const juce::ScopedLock lock (presetLock);
    return nameAt (userPresets, index);
}

//==============================================================================
std::set<juce::String> PresetLibrary::getUserPresets() const
{
    const juce::ScopedLock lock (presetLock);
    return userPresets;
}

PresetTexts PresetLibrary::getPresetTexts() const
{
    const juce::ScopedLock lock (presetLock);
    return { currentUserPreset, presetComment, presetMadeBy };
}

int PresetLibrary::getCurrentPresetIndex() const
{
    const juce::ScopedLock lock (presetLock);
    return currentPresetIndex;
}

void PresetLibrary::restoreTexts (const PresetTexts& texts)
{
    const juce::ScopedLock lock (presetLock);
    currentUserPreset = texts.name;
    if (currentUserPreset.isNotEmpty())
        if (const int index = indexOf (currentUserPreset); index >= 0)
            currentPresetIndex = index;

    presetComment = texts.comment;
    presetMadeBy = texts.madeBy;
}
