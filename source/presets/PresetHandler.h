#pragma once

#include "support/PluginControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>

// File helpers of the preset folders.
namespace PresetFiles
{
    // Why a preset name could not name a file on every system, since preset folders
    // move between them: Windows stores none of < > " / \ | ? * and no control
    // character, drops a final dot or space, and takes CON, PRN, AUX, NUL, COM1-9 and
    // LPT1-9 for devices, with any extension and in any case; each group part counts.
    // The mark that stands for ":" in file names is refused too.
    enum class NameProblem { none, empty, character, ending, deviceName };
    NameProblem nameProblem (const juce::String& name);
    inline bool isSafeName (const juce::String& name) { return nameProblem (name) == NameProblem::none; }

    // The file of that name in the folder. Not juce::File::getChildFile, which reads a
    // name that starts with "~" as the home folder, so "~Lead" would leave the folder.
    juce::File fileIn (const juce::File& folder, const juce::String& fileName);

    // The file name of a preset name, the one rule for it: each group ":" becomes the
    // mark U+A789, which looks alike and which Windows can store, then ".json".
    juce::String fileNameOf (const juce::String& name);
    // The preset name of a file name without its extension, of either form: the one
    // saves write and the one earlier builds wrote, with the ":" itself.
    juce::String presetNameOf (const juce::String& fileStem);
    // The file an earlier build wrote for the same preset as `file`, a file that
    // fileNameOf names; none when its name has no group.
    juce::File earlierFormOf (const juce::File& file);

    // Writes the data to a temporary file beside the target and renames it over the
    // target, so that a failed or interrupted write leaves the old file intact.
    // Creates missing parent folders.
    bool replaceAtomically (const juce::File& target, const juce::MemoryBlock& data);

    // The "Resources" folder that ships with the plug-in binary of a format.
    juce::File factoryFolder (juce::AudioProcessor::WrapperType type);

    // Moves every preset file directly in `from` into `to`, losing none: a file whose
    // name is taken there by other contents arrives as "<name> (moved)", "<name>
    // (moved 2)", ...; a file that cannot be moved stays where it was. Returns how
    // many files could not be moved.
    int movePresets (const juce::File& from, const juce::File& to);

    // Deletes the folder if it exists and holds nothing, hidden files included.
    void removeIfEmpty (const juce::File& folder);
}

// Carries a host's program choice made off the message thread over to it, where
// every preset operation runs; the last choice wins. A state record restored after
// the choice voids it: hosts replay programs while they restore a project, and the
// project's record is what the user saved. A restore may run on a host's thread while
// the message thread takes up the choice, so the two never overlap.
class DeferredProgramChange : private juce::AsyncUpdater
{
public:
    explicit DeferredProgramChange (std::function<void (int)> applyOnMessageThread)
        : apply (std::move (applyOnMessageThread)) {}

    ~DeferredProgramChange() override { cancelPendingUpdate(); }

    // From any thread.
    void request (int index);
    // Held for the whole of a state restore, from any thread.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> beginStateRestore();

private:
    void handleAsyncUpdate() override;

    std::function<void (int)> apply;
    std::recursive_mutex restoring;
    // The index in the low half, the restore count at the request in the high half.
    std::atomic<std::uint64_t> pending { 0 };
    std::atomic<std::uint32_t> restores { 0 };
};

// The preset list and the current preset, as one owner on behalf of a plug-in
// instance: listing, saving, loading, stepping within groups, removing, the default
// preset, the factory presets, the host's program view and the cloud folder's list.
// Preset operations run on the message thread; the host's program calls and the
// state record's save may read from other threads, so the list and the current
// preset are guarded by one lock, held only to read or publish, never across file work.
class PresetLibrary
{
public:
    PresetLibrary (PluginControl& control, juce::AudioProcessor::WrapperType wrapperType);
    ~PresetLibrary();

    // Lists both preset folders; the cloud folder only in a plug-in. Run again before
    // preset commands, since other instances change the same folders.
    void scanPresetFolders();
    juce::File getPresetDir (int localOnly);
    juce::String getFullPathOfPreset (const juce::String& name);
    int getUserPresetIndx (const juce::String& name) const;

    // Returns -1 for a listed name whose file is missing, else 0. fromHost 1: the
    // host chose it, so neither the host nor the vendor extension is told.
    int loadUserPreset (const juce::String& name, int fromHost);
    // A null text keeps the current one. A new name that differs from a listed one only
    // in case saves over that preset. False when nothing was saved: a name that cannot
    // name a file, or a file that could not be written.
    bool writeUserPreset (const juce::String& name, const juce::String* madeBy, const juce::String* comment);
    void loadNextUserPreset();
    void loadPrevUserPreset();
    void loadDefault();
    // These three answer whether the file work was done.
    bool saveCurrentPreset();
    bool saveAsDefault();
    void resetToDefault();
    bool removeCurrentPreset();
    // Copies the factory presets that have no file of their name yet; an existing file,
    // perhaps a user's own under a factory name, is never replaced. The current preset
    // stays what it was.
    void copyFactoryPresets();

    // The host's program view: the list in its order.
    int getNumPrograms() const;
    int getCurrentProgram() const;
    // From any thread; the load itself runs on the message thread. The preset that is
    // already current is not loaded again: hosts repeat the program of a restored project.
    void setCurrentProgram (int index);
    // Whether a host's program choice loaded a preset since this was last asked: the
    // wrapper told the host that preset's values, and a state record the host restores
    // afterwards changes them without a word to it.
    bool takeHostToldOfProgram() noexcept { return hostToldOfProgram.exchange (false); }
    // Held for the whole of restoring a state record, from any thread, so that a host's
    // program choice still waiting for the message thread does not load over it.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> beginStateRestore() { return deferredProgramChange.beginStateRestore(); }
    juce::String getProgramName (int index) const;

    // The cloud folder: the container lookup, its report and the list rebuild on every change.
    void startCloudLookup();
    void get_iCloudContainerCallback (const std::string& path);
    void rebuildCloudPresetList (const std::set<std::string>& paths);

    // Consistent copies, from any thread.
    std::set<juce::String> getUserPresets() const;
    PresetTexts getPresetTexts() const;
    int getCurrentPresetIndex() const;
    bool isCloudEnabled() const noexcept { return iCloudEnabled != 0; }
    bool isPresetModified() const noexcept { return presetModified != 0; }
    // As the cloud service reported it; empty until then. Message thread.
    const std::string& getCloudContainerPath() const noexcept { return iCloudContainerPath; }

    // Where copyFactoryPresets reads: the Resources folder beside the plug-in binary
    // unless set otherwise.
    void setFactoryPresetDir (const juce::File& folder) { factoryPresetDir = folder; }
    const juce::File& getFactoryPresetDir() const noexcept { return factoryPresetDir; }

    // A restored state record's texts; an empty name keeps the current index.
    void restoreTexts (const PresetTexts& texts);
    // Marks the preset modified; true for the first change since a load or save.
    bool markModified() noexcept { return presetModified.exchange (1) == 0; }
    void clearModified() noexcept { presetModified = 0; }

    // Set by a load the plug-in itself started; the state restore reads and clears it.
    int loadingUserPreset = 0;

private:
    juce::File presetFile (const juce::String& name);
    juce::File storedPresetFile (const juce::String& name);
    juce::String listedSpellingOf (const juce::String& name) const;
    juce::File defaultPresetFile();
    void setCurrentPreset (const juce::String& name, int index);
    int indexOf (const juce::String& name) const; // with the lock held
    void stepInGroup (bool forward);

    PluginControl& control;
    const bool standalone;
    juce::File factoryPresetDir;

    std::set<juce::String> userPresets;
    int currentPresetIndex = -1;
    std::atomic<int> presetModified { 0 };
    std::atomic<bool> hostToldOfProgram { false };
    juce::String currentUserPreset, presetComment, presetMadeBy;
    std::atomic<int> iCloudEnabled { 0 };
    std::string iCloudContainerPath;
    juce::CriticalSection presetLock;

    DeferredProgramChange deferredProgramChange { [this] (int index) { setCurrentProgram (index); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLibrary)
    JUCE_DECLARE_NON_COPYABLE (PresetLibrary)
};
