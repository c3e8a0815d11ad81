#include "server/proxy_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "http/answers.h"
#include "http/browser_side.h"
#include "http/page_fetch.h"
#include "http/tcp_stream.h"
#include "logs/text_log.h"
#include "platform/scratch_folder.h"
#include "server/sessions_table.h"
#include "support/console_capture.h"
#include "support/damaged_database.h"
#include "support/gate.h"
#include "support/stand_in_game.h"
#include "support/stream_pair.h"

namespace qg {
namespace {

using namespace std::chrono_literals;
using test::roundTrip;

// Port 0 lets the system choose. The listener is a temporary that is gone when the statement ends,
// which leaves the number for the server to bind.
std::uint16_t freePort() { return TcpListener(0).port(); }

// The Host header has to name this computer, or the server answers 403 instead of calling a
// handler. The result is the whole answer, status line and headers included.
std::string get(std::uint16_t port, const std::string& target) {
    return roundTrip(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
}

// The handler keeps its own copy of the text, since it runs on the server's threads long after
// this call has returned. With no headers given, "page" arrives as "HTTP/1.1 200 \r\n\r\npage".
RequestHandler answering(std::string text) {
    return
        [text](const Uri&, const OptionalForm&, const RequestEnvironment&) { return okResponse(text, {}); };
}

// The server on a thread of its own, with the test's handlers, its data
// folder and text logs in a scratch folder, and its game the stand-in.
class ServerRun : public ::testing::Test {
  protected:
    ServerRun()
        : directory("QUILLGATE_DIRECTORY", folder.path()),
          server("QUILLGATE_SERVER", game.address()),
          port(freePort()) {}

    // Runs also when an ASSERT has left a test early. The thread must be joined before the members
    // it uses are destroyed, and destroying a std::thread that is still joinable would end the
    // whole test program.
    ~ServerRun() override {
        stop();
        loading.open();
    }

    // Returns at once, perhaps before the port accepts, and with the start-up update still held by
    // the gate. The thread gets copies of the handlers and options, but the hooks point into the
    // fixture, which therefore has to outlive the server.
    void start(RequestHandler page, RequestHandler chat = answering("chat")) {
        ServerOptions options;
        options.port = port;
        options.startupUpdate = [this](std::stop_token) { loading.wait(); };
        options.openBrowser = [this](std::uint16_t p) { browserOpened.set_value(p); };
        // Keeps the handler the server hands over, so that a test can interrupt it by a plain
        // call, without a signal to the process.
        options.onInterrupt = [this](std::function<void()> handler) { interrupt = std::move(handler); };
        options.logFolder = folder.path();
        serverThread = std::thread([this, page, chat, options] {
            try {
                runproxyserver(page, chat, options);
            } catch (...) {
                // An exception that left the thread's function would end the process, so it is
                // carried over to the test's thread.
                ended = std::current_exception();
            }
        });
    }
    // Returns once the server has asked for the browser to be opened. The promise gives its future
    // only once, so a test that calls this cannot wait on browserOpened again.
    void startServing(RequestHandler page, RequestHandler chat = answering("chat")) {
        start(std::move(page), std::move(chat));
        loading.open();
        auto opened = browserOpened.get_future();
        ASSERT_EQ(opened.wait_for(20s), std::future_status::ready);
        EXPECT_EQ(opened.get(), port);
    }
    // Interrupts the server and gives the failure it ended with.
    std::exception_ptr stop() {
        // A second call, such as the destructor's after a test's own, gives the same failure again
        // without another interrupt.
        if (!serverThread.joinable()) return ended;
        // Empty when the server failed before it handed over a handler; the join alone is then
        // enough.
        if (interrupt) interrupt();
        serverThread.join();
        return ended;
    }
    std::string log(const std::string& name) const { return test::readFileBytes(folder / name); }

    // The order of the members counts: the folder, the game and the two environment settings are
    // built in this order, each setting from a value above it, and all of them before the thread
    // can start.
    test::ScratchFolder folder;
    test::StandInGame game;
    test::ScopedEnvironment directory;
    test::ScopedEnvironment server;
    std::uint16_t port;
    test::Gate loading;
    std::promise<std::uint16_t> browserOpened;
    std::function<void()> interrupt;
    std::thread serverThread;
    // Written by the server's thread and read only after the join, which orders the two accesses
    // without a lock.
    std::exception_ptr ended;
};

// The same target is asked for on both sides of the gate: first the server answers 503 by itself,
// then the handler's "served" arrives with 200.
TEST_F(ServerRun, AnswersLoadingUntilTheStartUpUpdateHasEnded) {
    bool handled = false;
    start([&](const Uri&, const OptionalForm&, const RequestEnvironment&) {
        handled = true;
        return okResponse("served", {});
    });
    std::string loadingAnswer;
    // The thread may not be listening yet, and a refused connection throws. The loop ends with the
    // first answer or after 20 s, in which case the comparison below fails on an empty string.
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         loadingAnswer.empty() && std::chrono::steady_clock::now() < deadline;) {
        try {
            loadingAnswer = get(port, "/main.php");
        } catch (const Failure&) {
            std::this_thread::yield();  // until the port accepts
        }
    }
    EXPECT_EQ(loadingAnswer,
              "HTTP/1.1 503 \r\nContent-Type: text/plain; charset=UTF-8\r\nCache-Control: no-cache\r\n\r\n"
              "Error: Quillgate is still loading data files. Try again in a minute.");
    loading.open();
    // The open gate alone is not enough: a request sent before the server has noticed the end of
    // the update could still get the 503.
    ASSERT_EQ(browserOpened.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_EQ(get(port, "/main.php"), "HTTP/1.1 200 \r\n\r\nserved");
    EXPECT_TRUE(handled);
}

// The order of the events is the proof: the chat request falls between the start and the end of
// the slow page, while the fast page begins only after that end.
TEST_F(ServerRun, PageRequestsRunOneAtATimeWithChatBesideThem) {
    test::Gate slowMayEnd;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    auto note = [&](std::string event) {
        // Pages and chat are handled on different threads, so the list needs the lock.
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        changed.notify_all();
    };
    startServing(
        [&](const Uri& uri, const OptionalForm&, const RequestEnvironment&) {
            note("start " + uri.path);
            if (uri.path == "/slow.php") slowMayEnd.wait();
            note("end " + uri.path);
            return okResponse(uri.path, {});
        },
        [&](const Uri& uri, const OptionalForm&, const RequestEnvironment&) {
            note("chat " + uri.path);
            return okResponse("chat", {});
        });
    std::thread slow([&] { EXPECT_EQ(get(port, "/slow.php"), "HTTP/1.1 200 \r\n\r\n/slow.php"); });
    {
        // Waits until the slow page is inside its handler; otherwise the fast page might be served
        // first.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !events.empty(); });
    }
    std::thread fast([&] { EXPECT_EQ(get(port, "/fast.php"), "HTTP/1.1 200 \r\n\r\n/fast.php"); });
    // Answered while the slow page is still held. If chat shared the pages' turn, this call would
    // wait for a gate that is opened only on the next line.
    EXPECT_EQ(get(port, "/newchatmessages.php?lasttime=1"), "HTTP/1.1 200 \r\n\r\nchat");
    slowMayEnd.open();
    slow.join();
    fast.join();
    std::vector<std::string> expected{"start /slow.php", "chat /newchatmessages.php", "end /slow.php",
                                      "start /fast.php", "end /fast.php"};
    // Read without the lock, as both browser threads are joined and no request is left to add an
    // event.
    EXPECT_EQ(events, expected);
}

// The second request is the point of the test: an exception from a handler becomes the answer to
// its own request and must not end the thread that serves the later ones.
TEST_F(ServerRun, AFailingHandlerIsAnsweredWithStatus500AndTheWorkerGoesOn) {
    startServing([](const Uri& uri, const OptionalForm&, const RequestEnvironment&) -> Response {
        if (uri.path == "/bad.php") throw UserError("bad page");
        return okResponse("good", {});
    });
    EXPECT_EQ(get(port, "/bad.php"),
              "HTTP/1.1 500 \r\nContent-Type: text/plain; charset=UTF-8\r\nCache-Control: no-cache\r\n\r\n"
              "Error:\n\nuser error (bad page)");
    EXPECT_EQ(get(port, "/good.php"), "HTTP/1.1 200 \r\n\r\ngood");
}

TEST_F(ServerRun, AnInterruptionEndsTheServerAfterItsLogLinesAreWritten) {
    startServing(answering("page"));
    get(port, "/main.php?a=1");
    get(port, "/newchatmessages.php?lasttime=1");
    // The logs are read only after the join, when the server has ended and its lines are written.
    std::exception_ptr failure = stop();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), Interrupted);

    std::string debug = log("debug-log.txt");
    // find gives the first match, so the text has to begin at byte 36 of the file, right behind
    // the line's prefix; a line logged earlier would push it further back.
    EXPECT_EQ(debug.find("] runproxyserver\r\n"), 36u) << debug;
    std::string timings = log("timing-log.txt");
    EXPECT_NE(timings.find("request: /main.php?a=1\r\n"), std::string::npos) << timings;
    EXPECT_NE(timings.find("] ** total to create response: /main.php?a=1 @ "), std::string::npos) << timings;
    // Each search starts where the previous label was found, so the labels have to appear in this
    // order, though other lines may stand between them.
    std::size_t at = 0;
    for (const char* label : {"] reading from browser @ ", "] selecting server @ ", "] session setup @ ",
                              "] result:/main.php?a=1 @ ", "] send to browser @ ", "] handleconnection @ "}) {
        at = timings.find(label, at);
        ASSERT_NE(at, std::string::npos) << label << "\n" << timings;
    }
    EXPECT_NE(log("files-downloaded.txt").find("\"proxy:/main.php?a=1\"  Nothing"), std::string::npos);
    // The chat worker logs nothing of its own.
    EXPECT_EQ(timings.find("request: /newchatmessages.php"), std::string::npos) << timings;
    EXPECT_EQ(timings.find("create response: /newchatmessages.php"), std::string::npos) << timings;
    EXPECT_EQ(log("files-downloaded.txt").find("proxy:/newchatmessages.php"), std::string::npos);
}

// Two kinds of unreadable request: a line that does not parse, and a connection closed without a
// byte sent. Both are reported on the console, and the first shows that the browser gets an empty
// answer rather than an error page.
TEST_F(ServerRun, ARequestThatCannotBeReadIsReportedAndAnsweredWithNothing) {
    startServing(answering("page"));
    test::ConsoleCapture console;
    EXPECT_EQ(roundTrip(port, "BROKEN\r\n\r\n"), "");
    TcpStream silent = connectTcp("127.0.0.1", port);
    silent.closeGracefully(20s);  // ends once the proxy has closed its side
    std::string shown = console.text();
    EXPECT_NE(
        shown.find("recverror ErrorParse \"parseRequestHead Request command line parse failure: BROKEN\""),
        std::string::npos)
        << shown;
    EXPECT_NE(shown.find("recverror ErrorClosed"), std::string::npos) << shown;
}

// Without the space after GET the line is no request line, so the failure text quotes all of it,
// query included. The last two checks look for the raw values anywhere on the console, not just in
// the expected line.
TEST_F(ServerRun, ARequestThatCannotBeReadIsReportedWithItsSecretsMasked) {
    startServing(answering("page"));
    test::ConsoleCapture console;
    EXPECT_EQ(roundTrip(port, "GET/login.php?password=hunter2&pwd=abc123\r\n\r\n"), "");
    std::string shown = console.text();
    EXPECT_NE(shown.find("recverror ErrorParse \"parseRequestHead Request command line parse failure: "
                         "GET/login.php?password=***&pwd=***\"\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("hunter2"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("abc123"), std::string::npos) << shown;
}

// A handler that counts the requests it serves.
RequestHandler counting(std::atomic<int>& served) {
    // Holds the caller's counter by reference, so the counter has to live as long as requests may
    // come. It is atomic because the handler runs on the server's threads.
    return [&served](const Uri&, const OptionalForm&, const RequestEnvironment&) {
        ++served;
        return okResponse("served", {});
    };
}

// The headers and the blank line shared by the refusals below, so that a test adds only the status
// line and the body.
const std::string plainHead = "Content-Type: text/plain; charset=UTF-8\r\nCache-Control: no-cache\r\n\r\n";

TEST_F(ServerRun, ARequestTooLargeIsAnsweredAtOnceWithStatus413AndNotServed) {
    std::atomic<int> served{0};
    startServing(counting(served));
    // The first case announces 32 times the limit of 1048576 bytes but sends only the start of the
    // body. In the second the filler has the length of requestPartLimit, so with the lines before
    // it the head goes over, and its closing blank line never comes.
    struct Case {
        std::string sent;  // then nothing more, the connection left open
        std::string part;
    } cases[] = {
        // 32 MiB announced, and only the head sent: the answer shows that none of it was awaited.
        {"POST /login.php HTTP/1.1\r\nHost: localhost\r\nContent-Length: 33554432\r\n\r\npassword=", "body"},
        {"GET /main.php HTTP/1.1\r\nHost: localhost\r\nX-Filler: " + std::string(requestPartLimit, 'x'),
         "head"},
    };
    for (const Case& c : cases) {
        test::ConsoleCapture console;
        TcpStream stream = connectTcp("127.0.0.1", port);
        // Sends beside the reading, because the proxy may stop reading midway: a write that blocks
        // must not keep the test from taking the answer.
        std::thread sender([&] {
            try {
                stream.write(c.sent);
            } catch (const StreamFailure&) {
                // The proxy stopped reading at its limit and closed.
            }
        });
        // Declared outside the try, so that what arrived before a reset is still compared.
        std::string answer;
        try {
            stream.readToEnd(answer);
        } catch (const StreamFailure&) {
            // A reset after the answer, for bytes the proxy never read.
        }
        sender.join();
        // The browser and the console get the same reason, and the console is compared whole, so
        // each refusal prints exactly one line.
        const std::string why = "its " + c.part + " is larger than 1048576 bytes";
        EXPECT_EQ(answer, "HTTP/1.1 413 \r\n" + plainHead +
                              "Error: The request is too large for Quillgate: " + why + ".");
        EXPECT_EQ(console.text(), "request refused: " + why + "\n");
    }
    EXPECT_EQ(served, 0);
}

// Covers a foreign host, a foreign host beside a good one, the loopback address with its port, and
// no Host header at all. The last two are served.
TEST_F(ServerRun, ARequestAddressedToAnotherComputerIsAnsweredWithStatus403AndNotServed) {
    std::atomic<int> served{0};
    startServing(counting(served));
    const std::string refused = "HTTP/1.1 403 \r\n" + plainHead +
                                "Error: Quillgate answers only requests addressed to this computer, such as "
                                "http://localhost/ or http://127.0.0.1/.";
    test::ConsoleCapture console;
    EXPECT_EQ(roundTrip(port, "GET /custom-logs HTTP/1.1\r\nHost: evil.example:18481\r\n\r\n"), refused);
    // One good Host header does not make up for a second, foreign one, and the lower-case "host"
    // counts as the same header.
    EXPECT_EQ(roundTrip(port, "GET /custom-logs HTTP/1.1\r\nHost: localhost\r\nhost: evil.example\r\n\r\n"),
              refused);
    EXPECT_EQ(console.text(),
              "request refused: its Host header names another computer: \"evil.example:18481\"\n"
              "request refused: its Host header names another computer: \"evil.example\"\n");
    EXPECT_EQ(served, 0);

    EXPECT_EQ(
        roundTrip(port, "GET /main.php HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"),
        "HTTP/1.1 200 \r\n\r\nserved");
    EXPECT_EQ(roundTrip(port, "GET /main.php HTTP/1.1\r\n\r\n"), "HTTP/1.1 200 \r\n\r\nserved");
    // Only the two accepted requests have reached the handler.
    EXPECT_EQ(served, 2);
}

TEST_F(ServerRun, AServerAddressThatIsNoAddressIsNamedInTheFailureOfTheFetch) {
    // Replaces the fixture's setting before the server starts, and puts it back at the end of the
    // test.
    test::ScopedEnvironment noAddress("QUILLGATE_SERVER", "no server here");
    // The handler makes the fetch itself, so the failure takes the usual way of a handler's
    // exception into a 500 answer, which has to name both the target and the unusable address.
    startServing([](const Uri& uri, const OptionalForm& params, const RequestEnvironment& env) {
        const ConnectionType& c = env.connection;
        FetchResult page = httpRequestSingle(uri, params, {c.cookie, c.userAgent, c.serverUri, nullptr});
        return okResponse(page.text, {});
    });
    EXPECT_EQ(get(port, "/main.php"),
              "HTTP/1.1 500 \r\nContent-Type: text/plain; charset=UTF-8\r\nCache-Control: no-cache\r\n\r\n"
              "Error:\n\ncannot resolve /main.php against the server address no server here, which is not "
              "absolute");
}

TEST_F(ServerRun, BackgroundTasksStillWriteTheirLogLinesAtTheStop) {
    startServing([](const Uri&, const OptionalForm&, const RequestEnvironment& env) {
        RefType log;
        log.logChannel = env.logChannel;
        // The task outlives the request that started it, so it takes its own copy of the log
        // reference.
        env.tasks->start("task error: ", [log](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any stopped;
            std::unique_lock lock(mutex);
            // The predicate is never true and nobody notifies, so only the stop request ends this
            // wait. The line is thus written after the stop has begun, and the log must still take
            // it.
            stopped.wait(lock, stop, [] { return false; });
            log_debug_msg(log, "the task has seen the stop");
        });
        return okResponse("page", {});
    });
    EXPECT_EQ(get(port, "/main.php"), "HTTP/1.1 200 \r\n\r\npage");
    stop();
    EXPECT_NE(log("debug-log.txt").find("] the task has seen the stop\r\n"), std::string::npos)
        << log("debug-log.txt");
}

// The stop ends at once the connections still reading their request, but the
// page under way is still answered.
TEST_F(ServerRun, TheStopEndsTheConnectionsStillReadingAndAnswersThePageUnderWay) {
    std::promise<void> entered;
    test::Gate pageMayEnd;
    startServing([&](const Uri&, const OptionalForm&, const RequestEnvironment&) {
        entered.set_value();
        pageMayEnd.wait();
        return okResponse("served", {});
    });
    // Accepted before the page's connection, so counted as reading when the page is under way.
    TcpStream reading = connectTcp("127.0.0.1", port);
    // A first line without the blank line that ends the head: the proxy has to go on waiting for
    // more.
    reading.write("GET /unfinished.php HTTP/1.1\r\n");
    std::string answer;
    std::thread page([&] { answer = get(port, "/slow.php"); });
    entered.get_future().wait();
    // Calls the handler directly, because stop() would also join, and the server cannot end while
    // the page is held by the gate.
    interrupt();
    std::string unanswered;
    try {
        reading.readToEnd(unanswered);  // ends once the stop has ended the reading
    } catch (const Failure&) {
    }
    // Opened only after the unfinished connection has ended, which shows that its end did not wait
    // for the page.
    pageMayEnd.open();
    page.join();
    EXPECT_EQ(unanswered, "");
    EXPECT_EQ(answer, "HTTP/1.1 200 \r\n\r\nserved");
    // Interrupts a second time, which the server has to bear, and then joins.
    std::exception_ptr failure = stop();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), Interrupted);
}

// The console, read through a socket put in place of stdout. Reading it needs
// no descriptor (nor poll, which fails when the process may open none).
class ConsoleSocket {
  public:
    // The flush sends text still buffered to the old stdout, so that it does not turn up in the
    // socket.
    ConsoleSocket() {
        std::fflush(stdout);
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
        // With this limit a read gives up after 20 s without data instead of blocking the test for
        // good.
        timeval limit{20, 0};
        ::setsockopt(ends_[0], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(ends_[1], STDOUT_FILENO);
    }
    ~ConsoleSocket() { restore(); }

    // Reads until the text has been written `count` times, for at most 20 s
    // after the last line.
    bool waitFor(const std::string& text, int count) {
        for (;;) {
            int found = 0;
            // Counts anew over all the text read so far, so a line split between two reads is
            // still found.
            for (std::size_t at = text_.find(text); at != std::string::npos; at = text_.find(text, at + 1))
                ++found;
            if (found >= count) return true;
            char buffer[4096];
            ssize_t got = ::read(ends_[0], buffer, sizeof buffer);
            if (got <= 0) return false;
            text_.append(buffer, static_cast<std::size_t>(got));
        }
    }
    // Puts stdout back; needs a descriptor slot below the limit.
    void restore() {
        // saved_ is -1 once stdout is back, so the destructor does nothing after an explicit call.
        if (saved_ < 0) return;
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        for (int fd : {saved_, ends_[0], ends_[1]}) ::close(fd);
        saved_ = -1;
    }
    const std::string& text() const { return text_; }

  private:
    int ends_[2]{-1, -1};
    int saved_ = -1;
    std::string text_;
};

TEST_F(ServerRun, AcceptsThatFindNoDescriptorsAreReportedAndServingGoesOnOnceThereAreSome) {
#ifdef QUILLGATE_TESTS_SANITIZED
    GTEST_SKIP()
        << "UBSan checks a virtual call through a pipe of its own, and fails falsely without descriptors";
#endif
    startServing(answering("page"));
    ConsoleSocket console;
    // Made before the limit is lowered, since connecting needs no further descriptor but a new
    // socket would.
    const int browser = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(browser, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit none = original;
    none.rlim_cur = 0;  // the process can open no further descriptor
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    // Succeeds although the server cannot accept: the system completes the connection and keeps it
    // in the listener's queue.
    const bool connected = ::connect(browser, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Several failed accepts, each after a pause: the stream of the next one
    // cannot be built either.
    const bool reported = connected && console.waitFor("accept error: accept failed: ", 4);
    // The limit and stdout are put back before the results are asserted: an ASSERT leaves the test
    // at once, and the limit holds for the whole process.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
    console.restore();
    ASSERT_TRUE(connected);
    ASSERT_TRUE(reported) << console.text();

    const std::string request = "GET /main.php HTTP/1.1\r\nHost: localhost\r\n\r\n";
    // Sent on the connection that waited through the failed accepts, so its answer shows that it
    // was kept. The later request for /town.php shows that new ones are accepted too.
    ASSERT_EQ(::write(browser, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(browser, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(browser);
    EXPECT_EQ(answer, "HTTP/1.1 200 \r\n\r\npage");
    EXPECT_EQ(get(port, "/town.php"), "HTTP/1.1 200 \r\n\r\npage");
}

TEST_F(ServerRun, ADamagedSessionsDatabaseEndsTheStartWithAFailureThatNamesItAndWhatToDo) {
    const std::string file = getFilePathFor(FolderKind::state, "sessions.sqlite3");
    // A real database with its table comes first, so that the damage meets a file that has a
    // schema.
    dbExec(*Database::open(file), createSessionsTableSql, {});
    test::damageDatabaseSchema(file);
    test::ConsoleCapture console;
    start(answering("page"));
    // No interrupt is sent: the join returns only because the server ends by itself.
    serverThread.join();
    console.text();
    ASSERT_TRUE(ended);
    try {
        std::rethrow_exception(ended);
    } catch (const Failure& e) {
        EXPECT_EQ(e.text(),
                  "the sessions database " + file +
                      " cannot be used: database disk image is malformed. If it is damaged, move it "
                      "out of the way (or delete it) and start Quillgate again; it remembers only "
                      "which game server each login was for, so you then log in once more");
    }
}

TEST_F(ServerRun, APortInUseEndsTheServer) {
    // Holds the port the fixture chose for as long as the test runs, so the server cannot bind it
    // and has to end with a Failure, again without an interrupt.
    TcpListener taken(port);
    start(answering("page"));
    serverThread.join();
    ASSERT_TRUE(ended);
    EXPECT_THROW(std::rethrow_exception(ended), Failure);
}

}  // namespace
}  // namespace qg
