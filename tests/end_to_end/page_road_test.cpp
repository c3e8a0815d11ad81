// A page's road through the program: the scripts, the bytes, the two workers,
// and browsers that misbehave.
#include <signal.h>
#include <sys/resource.h>

#include "end_to_end/proxy_fixture.h"
#include "http/tcp_stream.h"

namespace qg::test {
namespace {

class PageRoad : public ProxyTest {
  protected:
    PageRoad() { playTheKingdom(); }
};

TEST_F(PageRoad, APageOfEveryByteArrivesUnchanged) {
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
    EXPECT_EQ(get("/town.php").body.find("edited"), std::string::npos);
    writeScript("printer.lua", "return text .. '<!-- edited -->'\n");
    EXPECT_TRUE(get("/town.php").body.ends_with("</html><!-- edited -->"));
}

TEST_F(PageRoad, ABrokenPageScriptShowsItsFailureInARedBoxOnTheUsablePage) {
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
    ASSERT_TRUE(game.waitUntil([&] {
        for (const auto& seen : game.requests())
            if (seen.request.target.path == "/slow.php") return true;
        return false;
    }));

    BrowserAnswer chat = get("/newchatmessages.php?lasttime=0");
    EXPECT_EQ(chat.status, 200);
    EXPECT_EQ(chat.body, "{\"msgs\":[\"hello\"]}");
    EXPECT_TRUE(chat.headers.empty());

    gate.open();
    hanging.join();
    EXPECT_EQ(slow.body, "<html><body>at last</body></html>");
}

TEST_F(PageRoad, ABrowserThatHangsUpMidAnswerLeavesTheProxyServing) {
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
    rlimit tight = original;
    tight.rlim_cur = 0;  // no further descriptor can be opened
    ASSERT_EQ(::prlimit(program->pid(), RLIMIT_NOFILE, &tight, nullptr), 0);

    TcpStream waiting = connectTcp("127.0.0.1", port);
    EXPECT_TRUE(program->waitForConsole("accept error: ")) << console();
    ASSERT_EQ(::prlimit(program->pid(), RLIMIT_NOFILE, &original, nullptr), 0);

    waiting.write("GET /town.php HTTP/1.1\r\nHost: localhost\r\n\r\n");
    std::string answer;
    waiting.readToEnd(answer);
    EXPECT_EQ(parseAnswer(answer).status, 200) << console();
    EXPECT_EQ(get("/town.php").status, 200);
}

}  // namespace
}  // namespace qg::test
