#include "http/connection_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "http/server_exchange.h"
#include "platform/scratch_folder.h"
#include "support/console_capture.h"
#include "support/gate.h"
#include "support/stand_in_game.h"
#include "unresolvable_host.h"

namespace qg {
namespace {

using test::StandInGame;
using namespace std::chrono_literals;

ExchangeResult get(ConnectionChannel& channel, const StandInGame& game, const std::string& path) {
    return requestViaConnchan(
        channel, buildServerRequest("ua", std::nullopt, uriFromString(game.address() + path), std::nullopt));
}

std::size_t connectionOf(const StandInGame& game, std::size_t request) {
    return game.requests().at(request).connection;
}

// A steady clock that a test moves forward.
struct TestClock {
    std::shared_ptr<std::atomic<std::int64_t>> seconds = std::make_shared<std::atomic<std::int64_t>>(0);
    void advance(std::chrono::seconds by) { *seconds += by.count(); }
    std::function<std::chrono::steady_clock::time_point()> function() const {
        return [s = seconds] { return std::chrono::steady_clock::now() + std::chrono::seconds{s->load()}; };
    }
};

// The pool's openings as the channel makes them, counted as they begin and
// fail; while held back, each waits before it connects.
class WatchedOpenings {
  public:
    explicit WatchedOpenings(bool heldBack = false) : heldBack_(heldBack) {}

    // The channel's threads call it: it must outlive the channel.
    std::function<TcpStream(const std::string&, StreamLimits)> function() {
        return [this](const std::string& address, StreamLimits limits) {
            {
                std::unique_lock lock(mutex_);
                ++begun_;
                changed_.notify_all();
                changed_.wait(lock, [&] { return !heldBack_; });
            }
            try {
                return openTCPConnection(address, limits);
            } catch (...) {
                std::lock_guard lock(mutex_);
                ++failed_;
                changed_.notify_all();
                throw;
            }
        };
    }
    bool waitForBegun(int n) {
        return waitFor([&] { return begun_ >= n; });
    }
    bool waitForFailed(int n) {
        return waitFor([&] { return failed_ >= n; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        heldBack_ = false;
        changed_.notify_all();
    }

  private:
    bool waitFor(const std::function<bool()>& condition) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, condition);
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool heldBack_;
    int begun_ = 0;
    int failed_ = 0;
};

// Whether the condition comes to hold within a limit that only a fault reaches.
bool eventually(const std::function<bool()>& condition) {
    auto limit = std::chrono::steady_clock::now() + 20s;
    for (; !condition(); std::this_thread::yield())
        if (std::chrono::steady_clock::now() > limit) return false;
    return true;
}

std::size_t count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST(ConnectionChannel, KeepsFiveConnectionsOpenAheadOfTheRequests) {
    StandInGame game;
    game.on("/a.php", test::page("page a"));
    ConnectionChannel channel(game.address());
    ASSERT_TRUE(game.waitForConnections(5));

    ExchangeResult first = get(channel, game, "a.php?x=1");
    EXPECT_EQ(first.answer.body, "page a");
    EXPECT_EQ(first.uri, uriFromString(game.address() + "a.php?x=1"));
    EXPECT_LE(connectionOf(game, 0), 5u);  // one opened ahead
    ASSERT_TRUE(game.waitForConnections(6));

    get(channel, game, "a.php");
    EXPECT_LE(connectionOf(game, 1), 6u);
    EXPECT_NE(connectionOf(game, 1), connectionOf(game, 0));
    EXPECT_TRUE(game.waitForConnections(7));
}

TEST(ConnectionChannel, NeverHandsOutAConnectionOlderThanTheAgeLimit) {
    StandInGame game;
    game.on("/a.php", test::page("a"));
    TestClock clock;
    ChannelSettings settings;
    settings.clock = clock.function();
    ConnectionChannel channel(game.address(), settings);
    get(channel, game, "a.php");
    ASSERT_TRUE(game.waitForConnections(6));

    clock.advance(61s);
    get(channel, game, "a.php");
    EXPECT_GT(connectionOf(game, 1), 6u);  // all five waiting ones were dropped
    EXPECT_TRUE(game.waitForConnections(12));
}

// The first request is held at the game while two more queue behind it, in
// an order of their own: each goes out only after the one before was answered.
TEST(ConnectionChannel, ServesQueuedRequestsOneAfterTheOtherEachOnItsOwnConnection) {
    StandInGame game;
    test::Gate firstMayEnd;
    game.on("/a.php", [&](const test::SeenRequest&) {
        firstMayEnd.wait();
        return test::page("a");
    });
    game.on("/b.php", test::page("b"));
    game.on("/c.php", test::page("c"));
    ConnectionChannel channel(game.address());
    std::string a, b, c;
    std::thread first([&] { a = get(channel, game, "a.php").answer.body; });
    ASSERT_TRUE(game.waitForRequests(1));
    std::thread second([&] { b = get(channel, game, "b.php").answer.body; });
    bool queued = eventually([&] { return channel.waiting() == 1; });
    std::thread third([&] { c = get(channel, game, "c.php").answer.body; });
    queued = queued && eventually([&] { return channel.waiting() == 2; });
    EXPECT_TRUE(queued);
    EXPECT_EQ(game.requests().size(), 1u);
    firstMayEnd.open();
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(a + b + c, "abc");
    ASSERT_EQ(game.requests().size(), 3u);
    std::vector<std::string> paths;
    std::set<std::size_t> connections;
    for (const test::SeenRequest& seen : game.requests()) {
        paths.push_back(seen.request.target.path);
        connections.insert(seen.connection);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/a.php", "/b.php", "/c.php"}));
    EXPECT_EQ(connections.size(), 3u);
}

TEST(ConnectionChannel, ReadsChunkedAnswersAndNamesHeadersInTheirStandardForm) {
    StandInGame game;
    game.on("/c.php", test::raw("HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\nset-cookie: a=1\r\n\r\n"
                                "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"));
    ConnectionChannel channel(game.address());
    ExchangeResult result = get(channel, game, "c.php");
    EXPECT_EQ(result.answer.body, "abcde");
    EXPECT_EQ(result.answer.headers, (Headers{{"Transfer-Encoding", "chunked"}, {"Set-Cookie", "a=1"}}));
}

TEST(ConnectionChannel, ReportsEachFailedOpeningAndGivesUpAfterTheAttemptLimit) {
    struct Case {
        std::string address;
        std::string failure;
    };
    std::uint16_t closedPort = TcpListener(0).port();
    const std::vector<Case> cases = {
        {"http://" + test::unresolvableHost + "/",
         "openTCPConnection: host lookup failure for \"" + test::unresolvableHost + "\""},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/",
         "could not connect to 127.0.0.1:" + std::to_string(closedPort)},
        {"https://127.0.0.1:" + std::to_string(closedPort) + "/", "cannot fetch https://127.0.0.1:"},
        {"/relative", "the server address \"/relative\" is not an absolute address"},
        // What a failure shows of an address keeps its secrets masked.
        {"//user:s3cret@host/?pwd=abc",
         R"(the server address "//user:...@host/?pwd=***" is not an absolute address)"},
        {"http:///x?pwd=abc", "the server address http:///x?pwd=*** names no host to connect to"},
        {"http://user:s3cret@127.0.0.1:70000/?password=abc",
         "the server address http://user:...@127.0.0.1:70000/?password=*** has a port that is not 1 to "
         "65535"},
        {"https://user:s3cret@127.0.0.1/?pwd=abc",
         "cannot fetch https://user:...@127.0.0.1/?pwd=***: only http addresses are fetched, and this one is "
         "https"},
    };
    for (const auto& c : cases) {
        ConnectionChannel channel(c.address);
        test::ConsoleCapture console;
        ExchangeTarget target =
            buildServerRequest("ua", std::nullopt, uriFromString("http://x/"), std::nullopt);
        try {
            requestViaConnchan(channel, target);
            ADD_FAILURE() << c.address << " gave an answer";
        } catch (const Failure& failure) {
            EXPECT_EQ(std::string(failure.what()).rfind(c.failure, 0), 0u) << failure.what();
        }
        std::string lines = console.text();
        EXPECT_EQ(count(lines, "connection error: " + c.failure), 8u) << lines;
        EXPECT_EQ(count(lines, "\n"), 8u) << lines;
    }
}

// The reason a request may try more connections than the pool holds: every
// waiting one failed while the server was down.
TEST(ConnectionChannel, TheFirstRequestAfterAnOutageGetsThrough) {
    std::uint16_t port = TcpListener(0).port();  // nothing listens there yet
    WatchedOpenings openings;
    ChannelSettings settings;
    settings.open = openings.function();
    ConnectionChannel channel("http://127.0.0.1:" + std::to_string(port) + "/", settings);
    ASSERT_TRUE(openings.waitForFailed(5));

    StandInGame game(port);
    game.on("/a.php", test::page("back"));
    test::ConsoleCapture console;
    EXPECT_EQ(get(channel, game, "a.php").answer.body, "back");
    std::string lines = console.text();
    EXPECT_EQ(count(lines, "connection error: could not connect to 127.0.0.1:" + std::to_string(port)), 5u)
        << lines;
    EXPECT_EQ(count(lines, "\n"), 5u) << lines;
}

// Nothing goes out for an address that is not http, not even on a channel
// whose connections are open.
TEST(ConnectionChannel, RefusesARequestForAnotherSchemeBeforeQueueingIt) {
    StandInGame game;
    game.on("/a.php", test::page("a"));
    ConnectionChannel channel(game.address());
    Uri secure = uriFromString("https://127.0.0.1:" + std::to_string(game.port()) + "/a.php");
    EXPECT_THROW(requestViaConnchan(channel, buildServerRequest("ua", "PHPSESSID=s", secure, std::nullopt)),
                 Failure);
    get(channel, game, "a.php");
    ASSERT_EQ(game.requests().size(), 1u);
    EXPECT_EQ(game.requests()[0].request.target.toString(), "/a.php");
}

TEST(ConnectionChannel, DropsConnectionsThatTheServerClosedWhileTheyWaited) {
    StandInGame game;
    game.on("/a.php", test::page("a"));
    ConnectionChannel channel(game.address());
    ASSERT_TRUE(game.waitForConnections(5));
    game.dropWaitingConnections();

    test::ConsoleCapture console;
    EXPECT_EQ(get(channel, game, "a.php").answer.body, "a");
    EXPECT_EQ(console.text(), "");
    EXPECT_EQ(game.requests().size(), 1u);
    EXPECT_GT(connectionOf(game, 0), 5u);
}

TEST(ConnectionChannel, FailsARequestWhoseAnswerBreaksAndNeverSendsItAgain) {
    struct Case {
        const char* name;
        test::Reply reply;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"closed unanswered", test::raw(""), "the connection ended inside an answer's head"},
        {"reset", test::raw("HTTP/1.1 200 OK\r\n", test::Reply::Then::reset), ""},
        {"bad status line", test::raw("HTTP/9 OK\r\n\r\n"),
         R"(the server's answer could not be read: ErrorParse "parseResponseHead Response status line parse failure: HTTP/9 OK")"},
        {"negative chunk size",
         test::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nabcde\r\n0\r\n\r\n"),
         R"(the server's answer could not be read: ErrorParse "switchResponse negative chunk size: -5")"},
        {"silence", test::raw("HTTP/1.1 200 OK\r\n", test::Reply::Then::stall), "nothing arrived for 300 ms"},
    };
    for (const auto& c : cases) {
        StandInGame game;
        game.on("/broken.php", c.reply);
        game.on("/fine.php", test::page("fine"));
        ChannelSettings settings;
        settings.limits = {1'000ms, 300ms};
        ConnectionChannel channel(game.address(), settings);
        try {
            get(channel, game, "broken.php");
            ADD_FAILURE() << c.name << " gave an answer";
        } catch (const Failure& failure) {
            if (!c.failure.empty()) {
                EXPECT_EQ(failure.what(), c.failure) << c.name;
            }
        }
        get(channel, game, "fine.php");
        ASSERT_EQ(game.requests().size(), 2u) << c.name;
        EXPECT_EQ(game.requests()[1].request.target.path, "/fine.php") << c.name;
        game.releaseStalled();
    }
}

TEST(ConnectionChannel, AddsTheFakeLatencyAfterEveryAnswerOnlyOnChannels) {
    StandInGame game;
    game.on("/a.php", test::page("a"));
    std::vector<std::chrono::milliseconds> pauses;
    ChannelSettings settings;
    settings.pause = [&](std::chrono::milliseconds ms) { pauses.push_back(ms); };
    ConnectionChannel channel(game.address(), settings);
    {
        test::ScopedEnvironment latency("QUILLGATE_FAKE_LATENCY", "250");
        test::ConsoleCapture console;
        EXPECT_EQ(get(channel, game, "a.php").answer.body, "a");
        downloadUri(uriFromString(game.address() + "a.php"));
        EXPECT_EQ(console.text(), "TESTING: Adding fake network latency (250 ms).\n");
        EXPECT_EQ(pauses, std::vector{250ms});
    }
    {
        test::ScopedEnvironment latency("QUILLGATE_FAKE_LATENCY", "soon");
        try {
            get(channel, game, "a.php");
            ADD_FAILURE() << "a latency that is no number was taken";
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(),
                         "QUILLGATE_FAKE_LATENCY is not a whole number of milliseconds: \"soon\"");
        }
    }
    EXPECT_EQ(get(channel, game, "a.php").answer.body, "a");
    EXPECT_EQ(pauses.size(), 1u);
}

// A channel lives for the program, but its end must not wait for a server.
TEST(ConnectionChannel, EndingTheChannelFailsWhatIsUnderWayAndWaiting) {
    StandInGame game;
    game.on("/stall.php", test::raw("HTTP/1.1 200 OK\r\n", test::Reply::Then::stall));
    game.on("/a.php", test::page("a"));
    auto channel = std::make_unique<ConnectionChannel>(game.address());
    std::thread underWay([&] { EXPECT_THROW(get(*channel, game, "stall.php"), Failure); });
    ASSERT_TRUE(game.waitForRequests(1));
    std::thread waiting([&] { EXPECT_THROW(get(*channel, game, "a.php"), Failure); });
    while (channel->waiting() == 0) std::this_thread::yield();
    channel.reset();
    underWay.join();
    waiting.join();
    EXPECT_EQ(game.requests().size(), 1u);
}

// The destructor does not wait for a connection that is still being opened:
// the request that waits for it fails at once, and nothing is sent on it.
TEST(ConnectionChannel, EndingTheChannelEndsTheWaitForAConnection) {
    StandInGame game;
    game.on("/a.php", test::page("a"));
    WatchedOpenings openings(true);
    ChannelSettings settings;
    settings.poolSize = 1;
    settings.open = openings.function();
    auto channel = std::make_unique<ConnectionChannel>(game.address(), settings);
    auto outcome = std::async(std::launch::async, [&]() -> std::string {
        try {
            return get(*channel, game, "a.php").answer.body;
        } catch (const Failure& failure) {
            return failure.what();
        }
    });
    ASSERT_TRUE(openings.waitForBegun(2));  // the request chose the first, the pool was topped up

    std::thread ending([&] { channel.reset(); });
    bool endedAtOnce = outcome.wait_for(20s) == std::future_status::ready;
    openings.release();
    ending.join();
    EXPECT_TRUE(endedAtOnce);
    EXPECT_EQ(outcome.get(), "the connection channel was closed");
    EXPECT_TRUE(game.requests().empty());
}

// A failure while the pool is being filled (in life, a thread that cannot be
// started; here the clock) stops and joins what was started, and passes on.
TEST(ConnectionChannel, AFailedStartStopsWhatWasStarted) {
    StandInGame game;
    int readings = 0;
    ChannelSettings settings;
    settings.clock = [&] {
        if (++readings == 3) throw Failure("the clock stopped");
        return std::chrono::steady_clock::now();
    };
    try {
        ConnectionChannel channel(game.address(), settings);
        ADD_FAILURE() << "the channel started";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "the clock stopped");
    }
    EXPECT_EQ(readings, 3);
}

// Topping the pool up after a request has chosen its connection is for the
// requests to come: when it fails (here the clock, as in the test above), the
// failure is printed and the request is served on the connection it chose.
TEST(ConnectionChannel, AFailedTopUpIsReportedAndTheRequestGoesOn) {
    StandInGame game;
    game.on("/a.php", test::page("a"));
    int readings = 0;
    ChannelSettings settings;
    settings.poolSize = 1;
    settings.clock = [&] {
        // The opening ahead, the chosen one's age, then the top-up's opening.
        if (++readings == 3) throw Failure("the clock stopped");
        return std::chrono::steady_clock::now();
    };
    ConnectionChannel channel(game.address(), settings);
    test::ConsoleCapture console;
    EXPECT_EQ(get(channel, game, "a.php").answer.body, "a");
    EXPECT_EQ(console.text(), "connchan error: the clock stopped\n");
    EXPECT_EQ(get(channel, game, "a.php").answer.body, "a");
    EXPECT_EQ(game.requests().size(), 2u);
}

}  // namespace
}  // namespace qg
