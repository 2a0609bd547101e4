#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The cloud preset folder: the platform's cloud document service behind a small
// interface, and the one process-wide watcher that tells plug-in instances when
// the set of downloaded preset documents changes.

// The cloud container that holds the presets; also names the local stand-in
// folder under "Mobile Documents".
constexpr const char* kCloudContainerIdentifier = "audio.harlowe.quillfen-presets";

// One document as the service reports it: its path and whether it is downloaded
// and current on this machine.
struct CloudDocItem
{
    std::string path;
    bool current = false;
};

// A running query over the container's documents, delivering its notifications
// on the message thread.
class CloudDocQuery
{
public:
    enum class Notification { finishedGathering, updated };
    using Observer = std::function<void (Notification)>;

    virtual ~CloudDocQuery() = default;

    // Observes and starts; the first notification is finishedGathering.
    virtual void startQuery (Observer observer) = 0;
    // Stops observing and stops the query.
    virtual void stopQuery() = 0;
    // Holds further notifications back while the results are being read.
    virtual void disableUpdates() = 0;
    virtual void enableUpdates() = 0;
    virtual std::vector<CloudDocItem> results() const = 0;
};

// The platform's cloud document service.
class CloudDocService
{
public:
    virtual ~CloudDocService() = default;

    // Whether a cloud identity is signed in.
    virtual bool identityPresent() = 0;
    // The container's document folder, or an empty path when the container is not
    // available. Called on a background thread.
    virtual std::string lookUpDocumentFolder() = 0;
    // A new query over the document folder; null when none can be created.
    virtual std::unique_ptr<CloudDocQuery> makeQuery() = 0;
    // Asks for a document that is not on this machine yet.
    virtual void startDownloading (const std::string& path) = 0;
};

// The service used by every instance of the process; tests put their own in place.
std::shared_ptr<CloudDocService> getCloudDocService();
void setCloudDocService (std::shared_ptr<CloudDocService> service);

using CloudListCallback = std::function<void (void* client, std::set<std::string> paths)>;

// Returns at once; later, on the message thread, calls callback (caller, path of the
// container's document folder). Never calls back when the container is unavailable.
void get_iCloudContainerURL (std::function<void (void* caller, std::string path)> callback, void* caller);

// Watches the cloud documents for all registered clients of the process.
class iCloudDocScanner
{
public:
    explicit iCloudDocScanner (std::shared_ptr<CloudDocService> service);

    // Registers the caller unless it is registered already (its first function stays).
    void set_callback (const CloudListCallback& callback, void* caller);
    // Unregisters the caller; stops the query when no client is left.
    void remove_callback_client (void* caller);

    void startQuery();
    void stopQuery();
    bool isQueryRunning() const noexcept { return query != nullptr; }

    // The paths of the documents reported current at the last change.
    const std::set<std::string>* getCloudDocs() const noexcept { return &mCloudDocs; }

    void processiCloudFiles (CloudDocQuery::Notification notification);

private:
    void requestDownload (const std::string& path);

    std::shared_ptr<CloudDocService> service;
    std::unique_ptr<CloudDocQuery> query;
    std::vector<std::string> iCloudURLs;           // requested, not downloaded yet
    std::vector<std::string> iCloudURLsDownloaded; // downloaded and current
    std::map<void*, CloudListCallback> mCloudClients;
    std::set<std::string> mCloudDocs;
};

// Created by the first container report of the process and never destroyed.
extern iCloudDocScanner* sCloudScanner;
