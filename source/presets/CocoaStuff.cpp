/*
 * Looks up the cloud folder on a background thread and keeps registered clients told which of its
 * documents are downloaded and current. A lookup runs as a job on the queue and hands its path to
 * the callback on the message thread. The scanner then works from query notifications: each report
 * is sorted into documents that are current and documents still to be requested, and clients are
 * called when the current set differs from the last one. Clients register by address, and the
 * query stops when the last one leaves; starting it is a separate call.
 */
#include "presets/CocoaStuff.h"

#include "support/Diagnostics.h"
#include "presets/SyncedFolderService.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <mutex>

// Lines that the platform's own logger writes elsewhere go to standard output here.

iCloudDocScanner* sCloudScanner = nullptr;

namespace
{
// Guards currentService, which lookups and scanner owners may fetch while another thread replaces
// it.
std::mutex serviceMutex;
std::shared_ptr<CloudDocService> currentService;

// The background queue of the container lookup. It is deleted, and its pending
// lookups finished, when the framework shuts down, so no lookup outlives the
// objects it uses.
class LookupQueue : public juce::DeletedAtShutdown
{
public:
    // Runs before the pool member is destroyed, so the singleton pointer no longer leads to this
    // object while its thread winds down.
    ~LookupQueue() override { clearSingletonInstance(); }
    // One thread, so lookups run one after another in the order they were asked for.
    juce::ThreadPool pool { 1 };
    JUCE_DECLARE_SINGLETON (LookupQueue, false) // a plug-in host may shut the framework down and start it again
};

bool contains (const std::vector<std::string>& list, const std::string& path)
{
    return std::find (list.begin(), list.end(), path) != list.end();
}

void erase (std::vector<std::string>& list, const std::string& path)
{
    list.erase (std::remove (list.begin(), list.end(), path), list.end());
}

// Walks from the last element to the first, as the removal must not skip any.
void keepOnly (std::vector<std::string>& list, const std::set<std::string>& seen)
{
    // The test reads i before lowering it: with three entries the body sees 2, 1, 0, and an empty
    // list never enters it, so the unsigned index is not used after wrapping.
    for (auto i = list.size(); i-- > 0;)
        if (seen.count (list[i]) == 0)
            list.erase (list.begin() + (std::ptrdiff_t) i);
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (LookupQueue)

std::shared_ptr<CloudDocService> getCloudDocService()
{
    std::lock_guard<std::mutex> lock (serviceMutex);
    // The default service is made on first use, and again after a null one was set.
    if (currentService == nullptr)
        currentService = std::make_shared<SyncedFolderService>();
    return currentService;
}

void setCloudDocService (std::shared_ptr<CloudDocService> service)
{
    std::lock_guard<std::mutex> lock (serviceMutex);
    currentService = std::move (service);
}

void get_iCloudContainerURL (std::function<void (void*, std::string)> callback, void* caller)
{
    // The service is fetched here, at the time of the call, and the job shares ownership of it, so
    // a later setCloudDocService does not affect a lookup already queued.
    LookupQueue::getInstance()->pool.addJob ([callback, caller, service = getCloudDocService()]
    {
        const auto docs = service->lookUpDocumentFolder();
        if (docs.empty())
            return;

        const juce::File folder (juce::String::fromUTF8 (docs.c_str()));
        if (! folder.exists())
            folder.createDirectory(); // a failure shows later as an empty list

        juce::MessageManager::callAsync ([callback, caller, docs]
        {
            Diagnostics::print ("Quillfen ubiURL = file://%s/ \n", docs.c_str());
            Diagnostics::notice ("Quillfen ubiURL = %s \n", docs.c_str());
            callback (caller, docs);
        });
    });
}

//==============================================================================
iCloudDocScanner::iCloudDocScanner (std::shared_ptr<CloudDocService> s)
    : service (std::move (s))
{
}

void iCloudDocScanner::set_callback (const CloudListCallback& callback, void* caller)
{
    if (mCloudClients.count (caller) != 0)
        return;

    mCloudClients[caller] = callback;
    Diagnostics::notice ("Quillfen added CloudClient : %lx", (unsigned long) reinterpret_cast<std::uintptr_t> (caller));
}

void iCloudDocScanner::remove_callback_client (void* caller)
{
    // An unknown caller erases nothing and logs nothing.
    if (mCloudClients.erase (caller) != 0)
        Diagnostics::notice ("Quillfen removed CloudClient : %lx", (unsigned long) reinterpret_cast<std::uintptr_t> (caller));

    if (mCloudClients.empty())
        stopQuery();
}

void iCloudDocScanner::startQuery()
{
    // A new query reports the folder afresh: its first report reaches every client.
    mCloudDocs.clear();
    iCloudURLs.clear();
    iCloudURLsDownloaded.clear();
    query = service->makeQuery();
    if (query != nullptr)
        query->startQuery ([this] (CloudDocQuery::Notification n) { processiCloudFiles (n); });
}

void iCloudDocScanner::stopQuery()
{
    if (query == nullptr)
        return;

    Diagnostics::print ("No longer watching iCloud dir...");
    query->stopQuery();
    query.reset();
}

void iCloudDocScanner::requestDownload (const std::string& path)
{
    // Noted as requested first, so that later updates that still show it as not current do not ask
    // again.
    iCloudURLs.push_back (path);
    service->startDownloading (path);
}

void iCloudDocScanner::processiCloudFiles (CloudDocQuery::Notification notification)
{
    // A notification that arrives after stopQuery has no results to read.
    if (query == nullptr)
        return;

    query->disableUpdates();
    const auto results = query->results();
    std::set<std::string> docs;

    if (notification == CloudDocQuery::Notification::updated)
    {
        std::set<std::string> seen;
        for (const auto& item : results)
        {
            seen.insert (item.path);
            if (item.current)
            {
                docs.insert (item.path);
                if (! contains (iCloudURLsDownloaded, item.path))
                {
                    iCloudURLsDownloaded.push_back (item.path);
                    erase (iCloudURLs, item.path);
                    Diagnostics::print ("\tpreset downloaded %s\n",
                                        juce::File (juce::String::fromUTF8 (item.path.c_str())).getFileName().toRawUTF8());
                }
            }
            else
            {
                // A downloaded document that changes in the cloud comes back as not current: it is
                // requested again and leaves both the downloaded list and docs, so clients lose it
                // until an update reports it current.
                if (! contains (iCloudURLs, item.path))
                    requestDownload (item.path);
                erase (iCloudURLsDownloaded, item.path);
            }
        }
        // Documents gone from the results are forgotten; one that reappears later is treated as
        // new.
        keepOnly (iCloudURLs, seen);
        keepOnly (iCloudURLsDownloaded, seen);
    }
    else
    {
        Diagnostics::notice ("Quillfen Found %d iCloud files\n", (int) results.size());
        // The first report rebuilds both lists from nothing, so every document not current is
        // requested.
        iCloudURLs.clear();
        iCloudURLsDownloaded.clear();
        for (const auto& item : results)
        {
            if (item.current)
            {
                iCloudURLsDownloaded.push_back (item.path);
                docs.insert (item.path);
            }
            else
            {
                requestDownload (item.path);
            }
        }
    }

    // Compares only the current documents: an update that merely adds a pending download calls no
    // client.
    if (docs != mCloudDocs)
    {
        // Stored before the calls, so a client that reads getCloudDocs from its callback sees the
        // new set.
        mCloudDocs = docs;
        // A copy, so that a client that registers or leaves while being told
        // does not disturb the walk.
        const auto clients = mCloudClients;
        for (const auto& [client, callback] : clients)
            callback (client, mCloudDocs);
    }

    // Tested again because a callback may have removed the last client, which destroys the query.
    if (query != nullptr)
        query->enableUpdates();
}
