/*
 * Follows cloud presets from a document service through the scanner to the processor's preset
 * list. The fake service hands out a query to which the tests post documents; the scanner keeps
 * the paths of the current ones and calls its clients when that set changes. The processors share
 * one process-wide scanner, and each registers with it as a client. The last tests run the
 * folder-based service and its query on real files, where a sync program's temporary files mark a
 * document as pending.
 */
#include "presets/PresetTestSupport.h"
#include "presets/SyncedFolderService.h"

namespace
{
// A document service whose documents and notifications the test controls.
struct FakeQuery : CloudDocQuery
{
    std::vector<CloudDocItem> items;
    // Set by startQuery, so post() may be used only after the query has been started.
    Observer observer;
    bool running = false;

    void startQuery (Observer o) override { observer = std::move (o); running = true; }
    // Clears only the flag; the observer and the items stay, so a test can still read the results
    // of a stopped query.
    void stopQuery() override { running = false; }
    void disableUpdates() override {}
    void enableUpdates() override {}
    std::vector<CloudDocItem> results() const override { return items; }

    void post (Notification n, std::vector<CloudDocItem> newItems)
    {
        // The items are replaced before the observer runs, because the receiver reads results()
        // during the notification.
        items = std::move (newItems);
        observer (n);
    }
};

struct FakeService : CloudDocService
{
    // An empty folder stands for a user without cloud access.
    std::string folder;
    int queriesMade = 0;
    // Not owned: makeQuery gives the query to its caller, so this pointer is good only while that
    // caller keeps it.
    FakeQuery* lastQuery = nullptr;
    // Counts the requests per path, so a repeated request for the same document shows up.
    std::map<std::string, int> downloadRequests;

    bool identityPresent() override { return ! folder.empty(); }
    std::string lookUpDocumentFolder() override { return folder; }
    std::unique_ptr<CloudDocQuery> makeQuery() override
    {
        ++queriesMade;
        auto query = std::make_unique<FakeQuery>();
        lastQuery = query.get();
        return query;
    }
    void startDownloading (const std::string& path) override { ++downloadRequests[path]; }
};

using Gathered = CloudDocQuery::Notification;
constexpr auto gathering = CloudDocQuery::Notification::finishedGathering;
constexpr auto update = CloudDocQuery::Notification::updated;

// Records every call a client receives.
struct ClientLog
{
    // One entry for each call, so the size tells how often the client was called and back() what
    // it heard last.
    std::vector<std::set<std::string>> calls;
    CloudListCallback callback()
    {
        // The function captures this log's address, so the log must stay in place while a scanner
        // can still call it. The client pointer passed in is ignored.
        return [this] (void*, std::set<std::string> paths) { calls.push_back (std::move (paths)); };
    }
};
} // namespace

TEST (CloudScanner, OnlyCurrentDocumentsEnterAndOnlyChangesCallClients)
{
    auto service = std::make_shared<FakeService>();
    iCloudDocScanner scanner (service);
    ClientLog client;
    scanner.set_callback (client.callback(), &client);
    scanner.startQuery();
    // lastQuery is null until the scanner has asked the service for a query, so it is read after
    // the start.
    auto& query = *service->lastQuery;

    // A first gathering without current documents calls nobody; pending ones are asked for.
    query.post (gathering, { { "/c/Warm.json", false } });
    EXPECT_TRUE (client.calls.empty());
    EXPECT_EQ (service->downloadRequests["/c/Warm.json"], 1);

    // Still pending: asked for once only, no change.
    query.post (update, { { "/c/Warm.json", false } });
    EXPECT_TRUE (client.calls.empty());
    EXPECT_EQ (service->downloadRequests["/c/Warm.json"], 1);

    Diagnostics::Capture capture;
    query.post (update, { { "/c/Warm.json", true }, { "/c/sub/Deep.json", true } });
    ASSERT_EQ (client.calls.size(), 1u);
    EXPECT_EQ (client.calls.back(), (std::set<std::string> { "/c/Warm.json", "/c/sub/Deep.json" }));
    // Clients receive full paths, while the notice shows only the file name, without the folder
    // "sub".
    EXPECT_EQ (capture.printed(), (std::vector<std::string> { "\tpreset downloaded Warm.json\n", "\tpreset downloaded Deep.json\n" }));

    // The same documents in another order make the same set, so no client is called.
    query.post (update, { { "/c/sub/Deep.json", true }, { "/c/Warm.json", true } });
    EXPECT_EQ (client.calls.size(), 1u);

    // A document that stops being current leaves the list; asked for again as it is new to the pending list.
    query.post (update, { { "/c/Warm.json", false }, { "/c/sub/Deep.json", true } });
    ASSERT_EQ (client.calls.size(), 2u);
    EXPECT_EQ (client.calls.back(), (std::set<std::string> { "/c/sub/Deep.json" }));
    EXPECT_EQ (service->downloadRequests["/c/Warm.json"], 2);
}

TEST (CloudScanner, RegistrationKeepsTheFirstFunctionAndTheLastClientStopsTheQuery)
{
    auto service = std::make_shared<FakeService>();
    iCloudDocScanner scanner (service);
    ClientLog first, second;
    // Only the addresses matter: they are the keys under which clients are registered and removed.
    int a = 0, b = 0;
    {
        Diagnostics::Capture capture;
        scanner.set_callback (first.callback(), &a);
        // Registering a known client again neither replaces its function nor prints another
        // notice, which is why the first log receives the call for a below.
        scanner.set_callback (second.callback(), &a);
        EXPECT_EQ (capture.countNoticesContaining ("Quillfen added CloudClient : "), 1);
    }
    scanner.set_callback (second.callback(), &b);
    scanner.startQuery();
    service->lastQuery->post (gathering, { { "/c/A.json", true } });
    EXPECT_EQ (first.calls.size(), 1u);
    EXPECT_EQ (second.calls.size(), 1u); // for b only

    Diagnostics::Capture capture;
    scanner.remove_callback_client (&a);
    EXPECT_TRUE (scanner.isQueryRunning());
    // Removing a client that is already gone does nothing, so the single notice belongs to the
    // first removal.
    scanner.remove_callback_client (&a);
    EXPECT_EQ (capture.countNoticesContaining ("Quillfen removed CloudClient : "), 1);
    scanner.remove_callback_client (&b);
    EXPECT_FALSE (scanner.isQueryRunning());
    EXPECT_EQ (*scanner.getCloudDocs(), (std::set<std::string> { "/c/A.json" })); // kept after stopping
}

//==============================================================================
using CloudPresetList = PresetFolders;

TEST_F (CloudPresetList, RebuildKeepsLocalNamesAndTheCurrentNameOfARemovedPreset)
{
    writeFile (localDir().getChildFile ("Mine.json"), recordWithGain (1));
    writeFile (cloudDir().getChildFile ("Old.json"), recordWithGain (1));
    auto p = makeProcessor();
    // Makes Old the current preset before the rebuild takes it off the list; 0 means it was
    // loaded.
    ASSERT_EQ (p->loadUserPreset ("Old", 0), 0);

    const auto cloud = cloudDir().getFullPathName().toStdString();
    // Names are listed without folder and extension. The two documents called Deep become one
    // entry, QuillfenDefault is left out, and Old disappears because the new set does not hold it.
    p->getPresetLibrary().rebuildCloudPresetList ({ cloud + "/Bass.txt", cloud + "/sub/Deep.json",
                                                    cloud + "/QuillfenDefault.json", cloud + "/b/Deep.json" });
    EXPECT_EQ (listed (*p), (std::vector<juce::String> { "Bass", "Deep", "Mine.local" }));
    EXPECT_EQ (p->getPresetLibrary().getPresetTexts().name, "Old");
    // The name stays for display, but -1 says that the current preset has no place in the list any
    // more.
    EXPECT_EQ (p->getPresetLibrary().getCurrentPresetIndex(), -1);

    // Listed by name alone, a cloud document is looked for directly in the folder.
    Diagnostics::Capture capture;
    EXPECT_EQ (p->loadUserPreset ("Bass", 0), -1);
    EXPECT_EQ (capture.countNoticesContaining ("selected preset Bass does NOT exists"), 1);
    EXPECT_EQ (p->getFullPathOfPreset ("Deep"), cloudDir().getChildFile ("Deep.json").getFullPathName());
    // The ".local" ending selects the local folder and is not part of the file name.
    EXPECT_EQ (p->getFullPathOfPreset ("Mine.local"), localDir().getChildFile ("Mine.json").getFullPathName());
}

// The process-wide scanner: created by the first report, shared by later instances.
TEST_F (CloudPresetList, InstancesShareOneScannerAndAReportForADestroyedInstanceIsIgnored)
{
    // The scanner lives as long as the process, so its creation can be watched only if nothing
    // earlier has caused it.
    if (sCloudScanner != nullptr)
        GTEST_SKIP() << "the process's scanner exists already";

    const auto folder = base().getChildFile ("synced");
    auto service = std::make_shared<FakeService>();
    service->folder = folder.getFullPathName().toStdString();
    // Must be in place before a processor is made, since making one starts the folder lookup.
    setCloudDocService (service);

    // Destroyed before its report arrives: no scanner, no client.
    makeProcessor().reset();
    // The folder appearing shows that the lookup ran even though its processor is already gone.
    EXPECT_TRUE (pumpUntil ([&] { return folder.isDirectory(); }));
    // The condition never holds, so this keeps the message loop running until the timeout and
    // gives a late report time to arrive.
    pumpUntil ([] { return false; }, 200);
    EXPECT_EQ (sCloudScanner, nullptr);

    auto first = makeProcessor();
    ASSERT_TRUE (pumpUntil ([&] { return sCloudScanner != nullptr; }));
    EXPECT_EQ (first->getPresetLibrary().getCloudContainerPath(), service->folder);
    EXPECT_EQ (first->getPresetDir (0), folder);
    service->lastQuery->post (gathering, { { service->folder + "/Warm.json", true } });
    EXPECT_EQ (listed (*first), (std::vector<juce::String> { "Warm" }));

    auto second = makeProcessor();
    // Waiting for the path means waiting for this instance's own report, since the scanner exists
    // already.
    ASSERT_TRUE (pumpUntil ([&] { return ! second->getPresetLibrary().getCloudContainerPath().empty(); }));
    EXPECT_EQ (listed (*second), (std::vector<juce::String> { "Warm" }));
    // The second instance was served from the documents the scanner already held, without a query
    // of its own.
    EXPECT_EQ (service->queriesMade, 1);

    first.reset();
    EXPECT_TRUE (sCloudScanner->isQueryRunning());
    second.reset();
    EXPECT_FALSE (sCloudScanner->isQueryRunning());

    // A newcomer after the last client left runs the query again and lists what its
    // first report holds, the same documents or not; never the stopped query's last list.
    auto third = makeProcessor();
    ASSERT_TRUE (pumpUntil ([&] { return ! third->getPresetLibrary().getCloudContainerPath().empty(); }));
    EXPECT_TRUE (sCloudScanner->isQueryRunning());
    EXPECT_EQ (listed (*third), std::vector<juce::String>());
    // This is the same set the scanner held before, yet it has to reach the newcomer; a plain
    // comparison with the old set would leave its list empty.
    service->lastQuery->post (gathering, { { service->folder + "/Warm.json", true } });
    EXPECT_EQ (listed (*third), (std::vector<juce::String> { "Warm" }));
    // The last client goes before the fake service is taken out, so its removal still stops the
    // query while that service is set.
    third.reset();
    setCloudDocService (nullptr);
}

//==============================================================================
using CloudSyncedFolder = PresetFolders;

TEST_F (CloudSyncedFolder, ReportsTheChosenFolderOnlyWhenOneIsSet)
{
    chooseNoCloudFolder();
    SyncedFolderService service;
    EXPECT_FALSE (service.identityPresent());
    EXPECT_EQ (service.lookUpDocumentFolder(), "");
    // Without a folder there is no query to run, so callers have to expect a null pointer.
    EXPECT_EQ (service.makeQuery(), nullptr);

    const auto folder = base().getChildFile ("Nextcloud/Presets");
    // The service object existed before this was written, so it has to read the preference on each
    // call and not just when it is made. The test does not create the folder; a chosen path is
    // enough.
    UserPreferences::writeString (SyncedFolderService::preferenceKey, folder.getFullPathName());
    EXPECT_TRUE (service.identityPresent());
    EXPECT_EQ (service.lookUpDocumentFolder(), folder.getFullPathName().toStdString());
    EXPECT_NE (service.makeQuery(), nullptr);
}

TEST_F (CloudSyncedFolder, PartialDownloadsArePendingAndHiddenFilesAreNoDocuments)
{
    const auto folder = base().getChildFile ("synced");
    writeFile (folder.getChildFile ("Lead.json"), "{}");
    writeFile (folder.getChildFile ("Keys.json"), "{}");
    // Keys.json is complete on disk, but this temporary file marks it as about to be replaced, so
    // it counts as pending.
    writeFile (folder.getChildFile (".Keys.json.~3f2a"), "part");         // Nextcloud is replacing it
    // There is no Pad.json yet; its name is worked out from the temporary file, and it is listed
    // as pending in the same subfolder.
    writeFile (folder.getChildFile ("sub/.syncthing.Pad.json.tmp"), "part"); // Syncthing is fetching it
    // Built from a full path because JUCE takes a name that starts with "~" for an absolute path
    // on some platforms, so getChildFile would leave the folder.
    writeFile (juce::File (folder.getFullPathName() + "/~syncthing~Bass.json.tmp"), "part");
    // This and the next two are no documents: one lies in a hidden folder, one is hidden itself
    // and one has no preset extension.
    writeFile (folder.getChildFile (".stversions/Lead~old.json"), "{}");
    writeFile (folder.getChildFile (".hidden.json"), "{}");
    writeFile (folder.getChildFile ("README"), "x");

    SyncedFolderQuery query (folder);
    std::vector<CloudDocQuery::Notification> seen;
    query.startQuery ([&] (CloudDocQuery::Notification n) { seen.push_back (n); });
    query.poll();
    ASSERT_EQ (seen, (std::vector<CloudDocQuery::Notification> { gathering }));

    std::map<std::string, bool> items;
    // Paths are made relative and given forward slashes so that the expected names hold on every
    // platform.
    for (const auto& item : query.results())
        items[juce::File (item.path).getRelativePathFrom (folder).replaceCharacter ('\\', '/').toStdString()] = item.current;
    EXPECT_EQ (items, (std::map<std::string, bool> { { "Bass.json", false }, { "Keys.json", false },
                                                     { "Lead.json", true }, { "sub/Pad.json", false } }));

    query.poll();
    EXPECT_EQ (seen.size(), 1u); // nothing changed

    // With the temporary file gone, Keys.json becomes current. That changes the result, so the
    // poll reports an update; the gathering notice comes only once.
    folder.getChildFile (".Keys.json.~3f2a").deleteFile();
    query.poll();
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen.back(), update);
    // The observer refers to seen, which is declared after query and so destroyed before it;
    // stopping here ends the notifications first.
    query.stopQuery();
}
