// 500 browser connections at once: some say nothing, some hang up before,
// during or after their request, and the rest ask for pages and chat. Every
// real request is answered, and the program serves on afterwards.
#include <sys/resource.h>

#include <optional>
#include <vector>

#include "faults/fault_fixture.h"
#include "http/tcp_stream.h"

namespace qg::test {
namespace {

constexpr int connections = 500;

using BrowserCrowd = FaultTest;

// The crowd's ends, the stand-in game's and the program's own take more
// descriptors than an ordinary user's usual soft limit of 1024: the test (and
// with it the program it starts) takes what the hard limit allows.
bool raiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

TEST_F(BrowserCrowd, EveryRealRequestIsAnswered) {
    if (!raiseDescriptorLimit(4096)) GTEST_SKIP() << "fewer than 4096 descriptors may be open here";
    startProxy();
    ASSERT_EQ(logInAsBob().status, 302) << console();
    const std::string cookie = "Cookie: " + bobsCookie + "\r\n";
    const std::string page = "GET /town.php HTTP/1.1\r\nHost: localhost\r\n" + cookie + "\r\n";
    const std::string chat =
        "GET /newchatmessages.php?lasttime=0 HTTP/1.1\r\nHost: localhost\r\n" + cookie + "\r\n";
    const std::string anonymous = "GET /town.php HTTP/1.1\r\nHost: localhost\r\n\r\n";

    enum class Kind {
        silent,
        hangsUpAtOnce,
        hangsUpMidRequest,
        hangsUpBeforeTheAnswer,
        page,
        chat,
        anonymous
    };
    const Kind kinds[] = {Kind::silent,    Kind::hangsUpAtOnce,
                          Kind::page,      Kind::hangsUpMidRequest,
                          Kind::chat,      Kind::hangsUpBeforeTheAnswer,
                          Kind::anonymous, Kind::page,
                          Kind::silent,    Kind::chat};
    struct Browser {
        Kind kind;
        TcpStream stream;
    };
    std::vector<Browser> crowd;
    for (int i = 0; i < connections; ++i)
        crowd.push_back({kinds[i % std::size(kinds)], connectTcp("127.0.0.1", port)});

    for (Browser& b : crowd) {
        switch (b.kind) {
            case Kind::silent:
                break;
            case Kind::hangsUpAtOnce:
                b.stream.abort();
                break;
            case Kind::hangsUpMidRequest:
                b.stream.write(page.substr(0, page.size() / 2));
                b.stream.close();
                break;
            case Kind::hangsUpBeforeTheAnswer:
                b.stream.write(page);
                b.stream.abort();
                break;
            case Kind::page:
                b.stream.write(page);
                break;
            case Kind::chat:
                b.stream.write(chat);
                break;
            case Kind::anonymous:
                b.stream.write(anonymous);
                break;
        }
    }

    int pages = 0, chats = 0;
    for (Browser& b : crowd) {
        if (b.kind != Kind::page && b.kind != Kind::chat && b.kind != Kind::anonymous) continue;
        std::string bytes;
        b.stream.readToEnd(bytes);
        BrowserAnswer answer = parseAnswer(bytes);
        EXPECT_EQ(answer.status, 200) << bytes;
        if (b.kind == Kind::chat) {
            EXPECT_EQ(answer.body, "{\"msgs\":[],\"last\":\"1\"}");
            ++chats;
        } else {
            EXPECT_NE(answer.body.find("The town square is quiet."), std::string::npos) << answer.body;
            ++pages;
        }
    }
    EXPECT_EQ(pages + chats, connections * 5 / 10);
    EXPECT_TRUE(shownCount(visit("/town.php"))) << console();
    EXPECT_FALSE(program->waitForExit(0ms)) << console();
}

}  // namespace
}  // namespace qg::test
