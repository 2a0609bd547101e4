#include "presets/PresetHandler.h"

#include "presets/CocoaStuff.h"
#include "support/Diagnostics.h"

// The preset library's side of the cloud preset folder: the container lookup, the
// registration with the process's scanner and the list rebuild on every change.

namespace
{
void cloudListCallback (void* client, std::set<std::string> paths)
{
    static_cast<PresetLibrary*> (client)->rebuildCloudPresetList (paths);
}

// The preset name of a path: its file name without the last extension, read back.
// Windows paths separate with "\" as well; elsewhere it may belong to a file name.
juce::String presetNameOf (const std::string& path)
{
    auto fileName = juce::String::fromUTF8 (path.c_str()).fromLastOccurrenceOf ("/", false, false);
   #if JUCE_WINDOWS
    fileName = fileName.fromLastOccurrenceOf ("\\", false, false);
   #endif
    return PresetFiles::presetNameOf (fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName);
}
} // namespace

void PresetLibrary::startCloudLookup()
{
    // A library destroyed before the report arrives never gets it.
    get_iCloudContainerURL ([safeThis = juce::WeakReference<PresetLibrary> (this)] (void*, std::string path)
    {
        if (auto* self = safeThis.get())
            self->get_iCloudContainerCallback (path);
    }, this);
}

void PresetLibrary::get_iCloudContainerCallback (const std::string& path)
{
    iCloudContainerPath = path;

    if (sCloudScanner != nullptr)
    {
        sCloudScanner->set_callback (cloudListCallback, this);
        // After the last client has left the query is stopped, and its last list may no
        // longer hold: a newcomer restarts it and takes the list from its first report,
        // so that neither it nor a host choosing a program by number sees the old one.
        if (sCloudScanner->isQueryRunning())
            cloudListCallback (this, *sCloudScanner->getCloudDocs());
        else
            sCloudScanner->startQuery();
    }
    else if (auto* scanner = new (std::nothrow) iCloudDocScanner (getCloudDocService()))
    {
        sCloudScanner = scanner;
        sCloudScanner->set_callback (cloudListCallback, this);
        sCloudScanner->startQuery();
    }
    else
    {
        Diagnostics::notice ("Quillfen can't CREATE Cloudscanner !!!!  for : %lx",
                             (unsigned long) reinterpret_cast<std::uintptr_t> (this));
    }

    if (control.isEditorOpen())
        control.refreshEditor();
}

void PresetLibrary::rebuildCloudPresetList (const std::set<std::string>& paths)
{
    {
        const juce::ScopedLock lock (presetLock);
        std::set<juce::String> names;
        for (const auto& name : userPresets)
            if (name.endsWith (".local"))
                names.insert (name);

        for (const auto& path : paths)
            if (const auto name = presetNameOf (path); name != "QuillfenDefault")
                names.insert (name);

        userPresets = std::move (names);
        currentPresetIndex = indexOf (currentUserPreset);
    }

    if (control.isEditorOpen())
    {
        control.programListChanged();
        control.refreshEditor();
    }
}
