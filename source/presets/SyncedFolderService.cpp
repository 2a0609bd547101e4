/*
 * Presents an ordinary folder, named in the user preferences, as a cloud document container. The
 * service reads the setting afresh at each call and makes a query only for an absolute path. Once
 * started, the query polls on a timer: it lists the files, compares that listing with the previous
 * one, and on a difference rebuilds its items before it calls the observer. The observer can
 * therefore read up-to-date results from inside its call.
 */
#include "presets/SyncedFolderService.h"

#include "support/UserPreferences.h"

#include <set>

namespace
{
juce::String chosenFolder()
{
    return UserPreferences::readString (SyncedFolderService::preferenceKey).trim();
}

// Climbs from the file's parent and stops at the chosen folder, whose own name is not tested: with
// /a/.sync chosen, /a/.sync/x.json stays in, while /a/.sync/.old/x.json is left out.
bool inHiddenFolder (const juce::File& file, const juce::File& folder)
{
    for (auto dir = file.getParentDirectory(); dir != folder && dir.isAChildOf (folder); dir = dir.getParentDirectory())
        if (dir.getFileName().startsWith ("."))
            return true;
    return false;
}

// Files below the folder, hidden ones included, skipping hidden sub-folders (where
// sync clients keep their versions and databases).
juce::Array<juce::File> filesBelow (const juce::File& folder)
{
    juce::Array<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::noCycles))
        if (! inHiddenFolder (entry.getFile(), folder))
            files.add (entry.getFile());
    return files;
}
} // namespace

bool SyncedFolderService::identityPresent()
{
    return chosenFolder().isNotEmpty();
}

std::string SyncedFolderService::lookUpDocumentFolder()
{
    const auto path = chosenFolder();
    // A relative path gives an empty result here, although identityPresent answers true for any
    // text that is not blank.
    if (! juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path).getFullPathName().toStdString();
}

std::unique_ptr<CloudDocQuery> SyncedFolderService::makeQuery()
{
    const auto path = chosenFolder();
    if (! juce::File::isAbsolutePath (path))
        return nullptr;
    return std::make_unique<SyncedFolderQuery> (juce::File (path));
}

//==============================================================================
SyncedFolderQuery::SyncedFolderQuery (juce::File f) : folder (std::move (f)) {}

void SyncedFolderQuery::startQuery (Observer o)
{
    observer = std::move (o);
    // Makes the next poll report finishedGathering even when the folder has not changed since an
    // earlier run.
    gathered = false;
    startTimer (1); // the first gathering follows at once
}

void SyncedFolderQuery::stopQuery()
{
    stopTimer();
    observer = nullptr;
}

juce::String SyncedFolderQuery::partialDownloadTarget (const juce::String& name)
{
    // Both prefixes are 11 characters long and ".tmp" is 4, so ".syncthing.Lead.json.tmp" gives
    // "Lead.json".
    if (name.startsWith (".syncthing.") && name.endsWith (".tmp"))
        return name.substring (11).dropLastCharacters (4);
    if (name.startsWith ("~syncthing~") && name.endsWith (".tmp"))
        return name.substring (11).dropLastCharacters (4);
    // ".Lead.json.~1a2b" loses its first dot and everything from the last ".~", which leaves
    // "Lead.json".
    if (name.startsWith (".") && name.contains (".~")) // Nextcloud and ownCloud
        return name.substring (1).upToLastOccurrenceOf (".~", false, false);
    return {};
}

juce::String SyncedFolderQuery::listingOf (const juce::Array<juce::File>& files)
{
    juce::String text;
    // Size and modification time are part of the text, so a file overwritten in place counts as a
    // change too.
    for (const auto& file : files)
        text << file.getFullPathName() << '|' << file.getSize() << '|'
             << file.getLastModificationTime().toMilliseconds() << '\n';
    return text;
}

void SyncedFolderQuery::readItems (const juce::Array<juce::File>& files)
{
    std::set<juce::String> documents, pending;
    for (const auto& file : files)
    {
        const auto name = file.getFileName();
        if (const auto target = partialDownloadTarget (name); target.isNotEmpty())
            pending.insert (file.getParentDirectory().getFullPathName() + "/" + target); // not getSiblingFile: it reads a leading "~" as home
        else if (! name.startsWith (".") && name.containsChar ('.'))
            documents.insert (file.getFullPathName());
    }

    items.clear();
    for (const auto& path : documents)
        items.push_back ({ path.toStdString(), pending.count (path) == 0 });
    for (const auto& path : pending)
        if (documents.count (path) == 0 && juce::File (path).getFileName().containsChar ('.'))
            items.push_back ({ path.toStdString(), false });
}

void SyncedFolderQuery::poll()
{
    // The listing stays untouched while updates are disabled, so a change made meanwhile is still
    // noticed by the first poll after they are enabled.
    if (observer == nullptr || updatesDisabled)
        return;

    const auto files = filesBelow (folder);
    auto newListing = listingOf (files);
    const bool firstGathering = ! gathered;
    if (! firstGathering && newListing == listing)
        return;

    listing = std::move (newListing);
    readItems (files);
    if (firstGathering)
    {
        gathered = true;
        startTimer (pollIntervalMs);
    }

    // Last, as the observer may stop and delete this query.
    auto notify = observer;
    // Called through the local copy, because stopQuery clears the member and would otherwise
    // destroy the function while it runs.
    notify (firstGathering ? Notification::finishedGathering : Notification::updated);
}
