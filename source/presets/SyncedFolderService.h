#pragma once

#include "presets/CocoaStuff.h"

#include <juce_events/juce_events.h>

// The cloud document service where the platform has none: a folder that a sync
// client (Nextcloud, Syncthing, a network share) keeps in step with other machines,
// chosen in the user preferences. Without that setting there is no container.
class SyncedFolderService : public CloudDocService
{
public:
    static constexpr const char* preferenceKey = "kAppPrefCloudPresetFolder";

    bool identityPresent() override;
    std::string lookUpDocumentFolder() override;
    std::unique_ptr<CloudDocQuery> makeQuery() override;
    // The sync client fetches documents on its own.
    void startDownloading (const std::string&) override {}
};

// Polls a folder and everything below it on the message thread. A file counts as
// current unless a sync client's partial-download marker for it exists; a marker
// without its file stands for a document not downloaded yet. Hidden files are no
// documents.
class SyncedFolderQuery : public CloudDocQuery,
                          private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 1000;

    explicit SyncedFolderQuery (juce::File folder);

    void startQuery (Observer observer) override;
    void stopQuery() override;
    void disableUpdates() override { updatesDisabled = true; }
    void enableUpdates() override { updatesDisabled = false; }
    std::vector<CloudDocItem> results() const override { return items; }

    // One poll: gathers at the first call, later notifies only when the folder changed.
    void poll();

    // The document a partial-download marker stands for; empty for other names.
    static juce::String partialDownloadTarget (const juce::String& fileName);

private:
    void timerCallback() override { poll(); }
    static juce::String listingOf (const juce::Array<juce::File>& files);
    void readItems (const juce::Array<juce::File>& files);

    const juce::File folder;
    Observer observer;
    bool gathered = false, updatesDisabled = false;
    juce::String listing;
    std::vector<CloudDocItem> items;
};
