/*
 * Checks how a session's status is fetched, kept and handed out around page fetches. Each page
 * fetch gives the session a new, empty box and starts a background preload to fill it; whoever
 * asks first triggers the one request, and the others get its result. A loader stays bound to the
 * box that was current when it was taken. The answers carry a running number, so a test can tell
 * which request filled which box. Tests wait for the background tasks before they count requests
 * or rely on the preload being done.
 */
#include "pages/api_status.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "game/api.h"
#include "pages/page_road.h"
#include "session/connection_exception.h"
#include "support/console_capture.h"
#include "support/gate.h"
#include "support/stand_in_game.h"

namespace qg {
namespace {

// A session whose game answers the API with the count of status requests so
// far, and every other page with its path.
class StatusSession : public ::testing::Test {
  protected:
    StatusSession() {
        ref.fetchPageDirect = [this](const RefType&, const Uri& uri, const OptionalForm&) {
            if (uri.path != "/api.php") return FetchResult{uri.path, uri, {}};
            // The number is taken before the request may fail, so a failed request uses one up as
            // well.
            int n = ++statusRequests;
            if (failingRequests > 0) {
                --failingRequests;
                throw Failure("the game is away");
            }
            // A session that has ended shows itself by the address of the answer: the login page
            // comes back instead of the status.
            if (loggedOut) return FetchResult{"<html>login</html>", uriFromString("/login.php"), {}};
            return FetchResult{"{\"n\":" + std::to_string(n) + "}", uri, {}};
        };
        ref.getApiStatus = getApiStatus;
        ref.getApiStatusLoader = getApiStatusLoader;
        ref.preloadApiStatus = preloadApiStatus;
        ref.stateRef = std::make_shared<StateHolder>();
        ref.sessionData.pendingFetchRef = newPendingFetchRef();
    }

    FetchResult fetch(const char* path) {
        return fetchPageForRequest(ref, uriFromString(path), std::nullopt, std::nullopt, tasks);
    }

    RefType ref;
    std::atomic<int> statusRequests{0};
    std::atomic<int> failingRequests{0};
    std::atomic<bool> loggedOut{false};
    // Declared last and so destroyed first, before the record and the counters that the background
    // work uses.
    BackgroundTasks tasks;
};

TEST_F(StatusSession, EachFetchHasABoxOfItsOwnThatIsLoadedOnce) {
    EXPECT_EQ(getApiStatus(ref), "{\"n\":1}");
    // Taken while the first box is current and already filled with 1; the fetch below replaces
    // that box but not the one this loader holds.
    auto before = getApiStatusLoader(ref);
    EXPECT_EQ(fetch("/main.php").text, "/main.php");

    std::vector<std::thread> askers;
    std::mutex mutex;
    std::vector<std::string> seen;
    for (int i = 0; i < 8; ++i)
        askers.emplace_back([&] {
            // The status is asked for outside the lock, so that the eight threads and the preload
            // can really compete for the empty box.
            std::string status = getApiStatus(ref);
            std::lock_guard lock(mutex);
            seen.push_back(status);
        });
    for (auto& asker : askers) asker.join();
    EXPECT_EQ(seen, std::vector<std::string>(8, "{\"n\":2}"));
    EXPECT_EQ(before(), "{\"n\":1}");
    ASSERT_TRUE(tasks.finish(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    // One request for each box: ten reads and a preload cost two requests in all.
    EXPECT_EQ(statusRequests, 2);
}

TEST_F(StatusSession, ALoaderTakenBeforeAFetchLoadsTheEarlierBoxWhenItIsStillEmpty) {
    auto before = getApiStatusLoader(ref);
    fetch("/main.php");
    // The preload has to be done first, so that it gets number 1 and the loader's request for the
    // older box gets number 2.
    ASSERT_TRUE(tasks.finish(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    EXPECT_EQ(getApiStatus(ref), "{\"n\":1}");
    EXPECT_EQ(before(), "{\"n\":2}");
    // Filling the older box late must not touch the current one.
    EXPECT_EQ(getApiStatus(ref), "{\"n\":1}");
}

TEST_F(StatusSession, AFailedLoadLeavesTheBoxEmptyForTheNextCaller) {
    // The failed request was number 1 and nothing of it is kept; the retry stores 2, and the third
    // call reads that from the box.
    failingRequests = 1;
    EXPECT_THROW(getApiStatus(ref), Failure);
    EXPECT_EQ(getApiStatus(ref), "{\"n\":2}");
    EXPECT_EQ(getApiStatus(ref), "{\"n\":2}");
}

TEST_F(StatusSession, APreloadForASessionNoLongerLoggedInIsReportedOnTheConsole) {
    loggedOut = true;
    test::ConsoleCapture console;
    fetch("/main.php");
    ASSERT_TRUE(tasks.finish(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    EXPECT_NE(console.text().find("status retrieval connection error: Not logged in\n"), std::string::npos);
    // The failed preload left the box empty, so this call asks again and gets the error itself.
    EXPECT_THROW(getApiStatus(ref), NotLoggedInException);
}

// A pooled thread may be slow to start the preload: the status that it loads
// must still be the one right after its own page, not after a page that the
// request fetched meanwhile over the same channel.
TEST(StatusAfterAPage, IsAskedForBeforeAnyLaterFetchOfTheSessionHowEverLateThePreloadRuns) {
    test::StandInGame game;
    std::atomic<int> turns{0};
    game.on("/adventure.php", [&](const test::SeenRequest&) { return test::page(std::to_string(++turns)); });
    // The status repeats the number of adventure pages served so far, which shows after which page
    // it was asked for.
    game.on("/api.php", [&](const test::SeenRequest&) {
        return test::answer(200, {}, "{\"turns\":" + std::to_string(turns) + "}");
    });
    RefType ref;
    ref.connection.serverUri = game.uri();
    ref.connection.serverChannel = openConnectionChannel(game.address());
    ref.fetchPageDirect = fetchPageDirect;
    ref.getApiStatusLoader = getApiStatusLoader;
    test::Gate preloadMayRun;
    // The gate holds the preload back, standing for a pooled thread that starts late.
    ref.preloadApiStatus = [&preloadMayRun](const RefType& r) {
        preloadMayRun.wait();
        preloadApiStatus(r);
    };
    ref.stateRef = std::make_shared<StateHolder>();
    ref.sessionData.pendingFetchRef = newPendingFetchRef();
    BackgroundTasks tasks;
    auto adventure = [&] {
        return fetchPageForRequest(ref, uriFromString("/adventure.php"), std::nullopt, std::nullopt, tasks);
    };

    EXPECT_EQ(adventure().text, "1");
    auto afterFirst = getApiStatusLoader(ref);
    auto second = std::async(std::launch::async, adventure);
    // Goes on once the second fetch waits for the channel. Should it finish without waiting, the
    // other condition ends the loop, and the checks below can fail instead of the test hanging.
    while (ref.connection.serverChannel->waiting() == 0 &&
           second.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        std::this_thread::yield();
    preloadMayRun.open();
    EXPECT_EQ(second.get().text, "2");
    auto afterSecond = getApiStatusLoader(ref);
    EXPECT_TRUE(tasks.finish(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    EXPECT_EQ(afterFirst(), "{\"turns\":1}");
    EXPECT_EQ(afterSecond(), "{\"turns\":2}");
    // Two pages and one status for each: neither loader needed a further request.
    EXPECT_EQ(game.requests().size(), 4u);
}

}  // namespace
}  // namespace qg
