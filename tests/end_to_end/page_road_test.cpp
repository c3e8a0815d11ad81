// A page's road through the program: the scripts, the bytes, the two workers,
// and browsers that misbehave.
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <thread>

#include "end_to_end/proxy_fixture.h"
#include "http/tcp_stream.h"
#include "storage/database.h"

namespace qg::test {
namespace {

// The fixture keeps its place in the debug log between calls of expectDebugLines, so those calls
// must come in the order of the requests they check.
class PageRoad : public ProxyTest {
  protected:
    PageRoad() { playTheKingdom(); }

    // Needs Bob to be logged in, since the setting goes into his character's state. From then on
    // his pages take the page action instead of the intercept and automate scripts.
    void turnAutomationOff() {
        ASSERT_EQ(visit("/custom-settings?pwd=" + bobPwd +
                        "&action=set+state&stateset=character&name=run+automation+scripts&value=no")
                      .status,
                  200);
    }
    // Waits until the debug log holds each message as a whole line after the one before it, all of
    // them after the lines that the last call found.
    void expectDebugLines(const std::vector<std::string>& messages) {
        std::string log;
        std::size_t found = 0;
        // The log is read at least once before the deadline is looked at, and then again every 5
        // ms for up to 20 seconds.
        for (auto deadline = std::chrono::steady_clock::now() + 20s;; std::this_thread::sleep_for(5ms)) {
            log = readFileBytes(path("debug-log.txt"));
            // Each attempt searches again from where the last successful call ended, because the
            // whole file has been read anew.
            std::size_t at = debugLogRead;
            for (found = 0; found < messages.size(); ++found) {
                // The bracket in front and the line end behind keep a message from matching as the
                // beginning of a longer one. Other lines may lie between two matches: the order
                // counts, not the adjacency.
                std::size_t line = log.find("] " + messages[found] + "\r\n", at);
                if (line == std::string::npos) break;
                // This lies past the start of the match, though still inside its line, so the same
                // line cannot be found twice when a message is listed twice.
                at = line + messages[found].size();
            }
            if (found == messages.size()) {
                debugLogRead = at;
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) break;
        }
        // The loop is left this way only with a message still missing, so found is a valid index
        // and names the first one not seen.
        ADD_FAILURE() << "no debug line " << messages[found] << " after the ones before it:\n"
                      << log.substr(debugLogRead);
    }
    std::size_t debugLogRead = 0;
};

TEST_F(PageRoad, APageOfEveryByteArrivesUnchanged) {
    // All 256 byte values, sent twice over, include the zero byte, both line end characters and
    // bytes that are not valid UTF-8. A text conversion or a stop at the zero byte would show in
    // the comparison.
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    game.on("/bytes.php", answer(200, {{"Content-Type", "application/octet-stream"}}, bytes + bytes));
    startProxy();
    BrowserAnswer answer = get("/bytes.php");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, bytes + bytes);
}

TEST_F(PageRoad, AnEditedPrinterScriptShowsOnTheNextLoad) {
    startProxy();
    // The first load happens before the script is written, so the second one shows that the
    // program does not hold on to what it found earlier.
    EXPECT_EQ(get("/town.php").body.find("edited"), std::string::npos);
    writeScript("printer.lua", "return text .. '<!-- edited -->'\n");
    EXPECT_TRUE(get("/town.php").body.ends_with("</html><!-- edited -->"));
}

TEST_F(PageRoad, ABrokenPageScriptShowsItsFailureInARedBoxOnTheUsablePage) {
    // The last operator has no right-hand side, so the script already fails when it is compiled
    // and no line of it runs.
    writeScript("process-page.lua", "return text ..\n");
    startProxy();
    BrowserAnswer answer = get("/town.php");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("<pre style=\"color: red\">process-page.lua error: "), std::string::npos)
        << answer.body;
    EXPECT_NE(answer.body.find("The town square is quiet."), std::string::npos) << answer.body;
    EXPECT_NE(answer.body.find("<a href=\"main.php\">back</a>"), std::string::npos) << answer.body;
    EXPECT_TRUE(program->waitForConsole("Error processing page: "));
}

TEST_F(PageRoad, APageScriptFailureOnThePageActionComesWrappedAndItsPageLoadIsStillLogged) {
    startProxy();
    ASSERT_EQ(logInAsBob().status, 302);
    // Without this, the logged-in visit would take the automation road instead of the page action.
    turnAutomationOff();
    // The script runs without an error but returns two values where one is expected, so the
    // failure lies in the result of the call.
    writeScript("process-page.lua", "return 'a', 'b'\n");
    std::string body = visit("/town.php").body;
    EXPECT_TRUE(body.starts_with("<pre><html>")) << body;
    EXPECT_TRUE(body.ends_with("</html></pre>")) << body;
    EXPECT_NE(
        body.find("<pre style=\"color: red\">process-page.lua error: Lua process call error, return values = "
                  "[Just \"a\",Just \"b\"]\n</pre>"),
        std::string::npos)
        << body;
    EXPECT_NE(body.find("The town square is quiet."), std::string::npos) << body;

    // The database is opened only after the program has ended, so no page load can still be
    // waiting to be written.
    program->sendSignal(SIGTERM);
    ASSERT_EQ(program->waitForExit(), 130);
    auto db = Database::open(path("logs/raw/Bob-12.ascension-log.sqlite3"));
    auto rows = dbQuery(*db, "SELECT pagetext FROM pageloads WHERE requestedurl = '/town.php';", {});
    ASSERT_EQ(rows.size(), 1u);
    const std::string logged = rows[0][0].value_or("");
    EXPECT_NE(logged.find("The town square is quiet."), std::string::npos) << logged;
    // The row holds the game's page without the failure box that the browser was shown.
    EXPECT_EQ(logged.find("process-page.lua error"), std::string::npos) << logged;
}

// The settings copy's update is answered by the store page itself, without the answering step's saves.
TEST_F(PageRoad, APageThatTheSettingsCopySendsSavesTheStateOnlyWhenItsScriptSucceeds) {
    startProxy();
    ASSERT_EQ(logInAsBob().status, 302);
    struct Case {
        std::string script;
        std::string marker;
        bool saved;
    };
    // Both scripts set the marker before they return, so only the outcome decides whether it is
    // saved. Two returned values make the first one fail; one makes the second succeed. The
    // markers differ, so neither case can be mistaken for the other.
    const Case cases[] = {
        {"set_state('ascension', 'marker', 'failed')\nreturn text, text\n", "failed", false},
        {"set_state('ascension', 'marker', 'processed')\nreturn text\n", "processed", true},
    };
    for (const Case& c : cases) {
        writeScript("process-page.lua", c.script);
        EXPECT_TRUE(visit("/custom-store-settings?pwd=" + bobPwd).body.starts_with("Stored ")) << c.marker;
        std::string saved = readFileBytes(path("state/ascension-Bob-12.state"));
        EXPECT_EQ(saved.find("(\"marker\",\"" + c.marker + "\")") != std::string::npos, c.saved) << saved;
    }
}

TEST_F(PageRoad, TheDebugLogNamesEachStepOfEveryRoadAndTheScriptsGetTheParametersInOrder) {
    const std::string lint = "<html><body>A pocket of lint.</body></html>";
    game.on("/inv.php", redirect("/inventory.php?which=2"));
    game.on("/inventory.php", page(lint));
    // The two scripts leave separate traces: the page script's addition shows in the size that is
    // logged, and the printer script's text is the body that the browser gets.
    writeScript("process-page.lua", "return text .. params\n");
    writeScript("printer.lua", "return params\n");
    startProxy();
    const std::string inventory = game.address() + "inventory.php?which=2";
    const std::string form = "Just [(\"x\",\"1\")]";
    const std::string asked = "/inv.php?which=2 [" + form + "]";
    // The pair for which stands here twice, once from the browser's address and once from the
    // address that the redirect leads to; the form's x comes last.
    const std::string scriptParams = "[(\"which\",\"2\"),(\"which\",\"2\"),(\"x\",\"1\")]";
    // The size is that of the page after the page script and before the printer script: 43 bytes
    // of lint and 39 of parameters make 82.
    const std::string handled =
        "handlereq: got uri: /inventory.php | ?which=2 (from /inv.php?which=2), size " +
        std::to_string(lint.size() + scriptParams.size()) + ", params: " + form;

    // Without state: the page action, then the answering step.
    EXPECT_EQ(post("/inv.php?which=2", "x=1").body, scriptParams);
    expectDebugLines({"proxy handler: " + asked,
                      "proxy handler: state{False}, allparams [[(\"which\",\"2\"),(\"x\",\"1\")]]",
                      "page not specifically handled: /inv.php?which=2", "process page: " + asked,
                      "process-savestate: " + asked, "processed: " + asked, "return page: " + asked, handled,
                      "handlereq: no state yet"});

    // With state: the automation road, whose intercept script fetches the page itself.
    ASSERT_EQ(logInAsBob().status, 302);
    EXPECT_EQ(visit("/town.php").body, "[]");
    const std::string town = game.address() + "town.php";
    // The page is processed between the start and the end of the intercept step, since it is the
    // script that fetches it. The lines that the login wrote before these are passed over.
    expectDebugLines({"page not specifically handled: /town.php", "run-intercept: /town.php [[]]",
                      "process page: /town.php [Nothing]", "process-savestate: /town.php [Nothing]",
                      "ran-intercept: /town.php [[]]", "run-automate: /town.php [[]]",
                      "ran-automate: /town.php [[]]", "handling: " + town + "  <- /town.php [[]]",
                      "handlereq: saving state"});

    // With state and automation off: the page action, then the answering step that saves.
    turnAutomationOff();
    EXPECT_EQ(post("/inv.php?which=2", "x=1", {{"Cookie", bobCookie}}).body, scriptParams);
    expectDebugLines({"page not specifically handled: /inv.php?which=2", "process page: " + asked,
                      "return page: " + asked,
                      "handling: " + inventory + "  <- /inv.php?which=2 [[(\"which\",\"2\"),(\"x\",\"1\")]]",
                      handled, "handlereq: saving state"});
}

// The status load of a request without a logged-in session fails, and the request goes on without state.
TEST_F(PageRoad, ARequestWhoseStatusCannotBeLoadedGoesOnWithoutState) {
    startProxy();
    EXPECT_EQ(get("/town.php").status, 200);
    EXPECT_NE(console().find("loadstate exception: Not logged in\n"), std::string::npos) << console();
}

// A page that a script fetches by GET for a form request is logged under the browser's form.
TEST_F(PageRoad, TheHttpLogNamesAFetchWithTheFormOfTheBrowsersRequest) {
    writeScript("intercept.lua", "return submit_page('GET', '/town.php')\n");
    startProxy();
    ASSERT_EQ(logInAsBob().status, 302);
    EXPECT_EQ(post("/town.php", "x=1", {{"Cookie", bobCookie}}).status, 200);
    // The fetch itself was a GET without a form, yet its line carries the x=1 that the browser
    // posted.
    EXPECT_TRUE(waitForFileText("http-log.txt", "ms load] /town.php[(\"x\",\"1\")]\r\n"))
        << readFileBytes(path("http-log.txt"));
}

// A script that fetches page after page, each of which spends a turn: every
// page's row holds the status from right before and right after that page,
// never the status after a later one.
TEST_F(PageRoad, EachPageOfBackToBackScriptFetchesIsLoggedWithTheStatusRightAfterIt) {
    constexpr int pages = 80;
    // The page handler raises the count and the status handler reads it, and the two may run on
    // different threads.
    std::atomic<int> turns{0};
    game.on("/adventure.php", [&turns](const SeenRequest&) {
        return page("<html>turn " + std::to_string(++turns) + "</html>");
    });
    game.on("/api.php", [this, &turns](const SeenRequest& seen) {
        // A status request without a cookie gets the kingdom's usual answer; the count is given
        // only to requests that carry one.
        if (!findHeader(seen.request.headers, "Cookie")) return kingdom->apiAnswer(seen);
        return answer(200, {{"Content-Type", "application/json"}},
                      "{\"turns\":" + std::to_string(turns) +
                          ",\"status\":{\"name\":\"Bob\",\"ascensions\":\"11\",\"rollover\":1300000000}}");
    });
    writeScript("intercept.lua", "for i = 1, " + std::to_string(pages) +
                                     " do submit_page('GET', '/adventure.php') end\n"
                                     "return submit_page('GET', '/town.php')\n");
    startProxy();
    logInAsBob();
    ASSERT_EQ(visit("/town.php").status, 200);
    program->sendSignal(SIGTERM);
    ASSERT_EQ(program->waitForExit(), 130);

    auto db = Database::open(path("logs/raw/Bob-12.ascension-log.sqlite3"));
    auto rows = dbQuery(
        *db,
        "SELECT pagetext, statusbefore, statusafter FROM pageloads WHERE requestedurl = '/adventure.php';",
        {});
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(pages));
    for (const SqlRow& row : rows) {
        // The rows are read in no set order, so each one's turn is taken from its own page:
        // cutting both ends off "<html>turn 5</html>" leaves 5.
        std::string turn = row[0].value_or("").substr(std::string("<html>turn ").size());
        turn.resize(turn.size() - std::string("</html>").size());
        SCOPED_TRACE("turn " + turn);
        // The row of turn 5 must hold a status with 4 before the page and one with 5 after it. The
        // comma in the prefix keeps 5 from matching 50.
        EXPECT_TRUE(
            row[1].value_or("").starts_with("{\"turns\":" + std::to_string(std::stoi(turn) - 1) + ","));
        EXPECT_TRUE(row[2].value_or("").starts_with("{\"turns\":" + turn + ","));
    }
}

TEST_F(PageRoad, AChatPollIsAnsweredWhileAPageRequestHangs) {
    Gate& gate = newGate();
    game.on("/slow.php", [&gate](const SeenRequest&) {
        gate.wait();
        return page("<html><body>at last</body></html>");
    });
    game.on("/newchatmessages.php", page("{\"msgs\":[\"hello\"]}"));
    startProxy();
    BrowserAnswer slow;
    std::thread hanging([&] { slow = get("/slow.php"); });
    // The poll is sent only once the game has received the slow request, so that request is surely
    // hanging by then.
    ASSERT_TRUE(game.waitUntil([&] {
        for (const auto& seen : game.requests())
            if (seen.request.target.path == "/slow.php") return true;
        return false;
    }));

    BrowserAnswer chat = get("/newchatmessages.php?lasttime=0");
    EXPECT_EQ(chat.status, 200);
    EXPECT_EQ(chat.body, "{\"msgs\":[\"hello\"]}");
    EXPECT_TRUE(chat.headers.empty());

    // The gate opens after the poll has been answered, so the poll cannot have waited for the slow
    // page. The join must come before slow is read, as the other thread writes it.
    gate.open();
    hanging.join();
    EXPECT_EQ(slow.body, "<html><body>at last</body></html>");
}

TEST_F(PageRoad, ABrowserThatHangsUpMidAnswerLeavesTheProxyServing) {
    // The answer is 16 MiB and each client takes only its beginning, so much of it is still unsent
    // when the connection is cut.
    game.on("/big.php", page(std::string(16 * 1024 * 1024, 'x')));
    startProxy();
    for (int round = 0; round < 3; ++round) {
        TcpStream stream = connectTcp("127.0.0.1", port);
        stream.write("GET /big.php HTTP/1.1\r\nHost: localhost\r\n\r\n");
        std::string start;
        stream.read(1000, start);
        stream.abort();
    }
    EXPECT_EQ(get("/town.php").status, 200);
    // A wait of zero only asks whether the process has ended by now.
    EXPECT_FALSE(program->waitForExit(0ms)) << console();
}

TEST_F(PageRoad, AnAcceptThatFailsForWantOfDescriptorsIsReportedAndServingGoesOn) {
    if (!testingBuiltProgram()) GTEST_SKIP() << "the descriptor limit is set on the built program only";
#ifdef QUILLGATE_BUILT_PROGRAM_SANITIZED
    GTEST_SKIP() << "the sanitizers' checks fail falsely once descriptors run out";
#endif
    startProxy();
    ASSERT_EQ(get("/town.php").status, 200);
    rlimit original{};
    ASSERT_EQ(::prlimit(program->pid(), RLIMIT_NOFILE, nullptr, &original), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so the soft one can be
    // raised again without special rights, and descriptors that are already open keep working.
    rlimit tight = original;
    tight.rlim_cur = 0;  // no further descriptor can be opened
    ASSERT_EQ(::prlimit(program->pid(), RLIMIT_NOFILE, &tight, nullptr), 0);

    // The kernel completes the connection in the listening socket's queue, so connecting succeeds
    // although the program cannot accept it yet.
    TcpStream waiting = connectTcp("127.0.0.1", port);
    EXPECT_TRUE(program->waitForConsole("accept error: ")) << console();
    ASSERT_EQ(::prlimit(program->pid(), RLIMIT_NOFILE, &original, nullptr), 0);

    // The request goes out on the connection that met the failed accept, so its answer shows that
    // the connection was kept and served once descriptors were available again.
    waiting.write("GET /town.php HTTP/1.1\r\nHost: localhost\r\n\r\n");
    std::string answer;
    waiting.readToEnd(answer);
    EXPECT_EQ(parseAnswer(answer).status, 200) << console();
    EXPECT_EQ(get("/town.php").status, 200);
}

}  // namespace
}  // namespace qg::test
