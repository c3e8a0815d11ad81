// A game server that misbehaves: whatever it does, the browser gets an answer
// that says what went wrong, the program keeps running, and the next good page
// is served with the player's state.
#include <memory>

#include "faults/fault_fixture.h"
#include "http/server_exchange.h"

namespace qg::test {
namespace {

using Then = Reply::Then;

class GameServerFaults : public FaultTest {
  protected:
    void SetUp() override {
        startProxy();
        ASSERT_EQ(logInAsBob().status, 302) << console();
        count = shownCount(visit("/town.php")).value_or(-1);
        ASSERT_GT(count, 0) << console();
    }

    // The next page is served, its state carried on.
    void expectServedAgain() {
        EXPECT_FALSE(program->waitForExit(0ms)) << console();
        std::optional<long> next = shownCount(visit("/town.php"));
        ASSERT_TRUE(next) << console();
        EXPECT_GT(*next, count);
        count = *next;
    }

    // The fault's page fails with an answer that names the failure, both for
    // the player, whose scripts fetch it, and without a session, when the
    // program forwards it itself; and then the next page is served.
    void expectClearFailureThenService(const std::string& target, const std::string& named) {
        expectSaysWhatWentWrong(visit(target), named);
        expectSaysWhatWentWrong(get(target), named);
        expectServedAgain();
    }

    long count = 0;
};

TEST_F(GameServerFaults, AnAnswerThatBreaksOffIsAClearFailure) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    struct Case {
        const char* fault;
        Reply reply;
        const char* named;
    };
    const Case cases[] = {
        {"reset before answering", raw("", Then::reset), "reset"},
        {"reset inside the head", raw(head + "Content-Le", Then::reset), "reset"},
        {"closed before answering", raw("", Then::close), "ended inside an answer's head"},
        {"closed inside the head", raw(head, Then::close), "ended inside an answer's head"},
        {"closed inside the body", raw(head + "Content-Length: 100\r\n\r\n<html>", Then::close),
         "the body ended after 6 of its 100 bytes"},
        {"closed inside a chunk", raw(head + "Transfer-Encoding: chunked\r\n\r\n64\r\n<html>", Then::close),
         "ended inside a chunk"},
        {"not HTTP at all", raw("SSH-2.0-OpenSSH_9.2\r\n\r\n", Then::close), "status line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        game.on("/fault.php", c.reply);
        expectClearFailureThenService("/fault.php", c.named);
    }
}

TEST_F(GameServerFaults, RedirectsInCirclesAreAClearFailure) {
    game.on("/circle.php", redirect("/circle.php"));
    expectClearFailureThenService("/circle.php", "redirected more than");
    game.on("/here.php", redirect("/there.php"));
    game.on("/there.php", redirect(game.address() + "here.php"));  // by way of fresh connections too
    expectClearFailureThenService("/here.php", "redirected more than");
}

TEST_F(GameServerFaults, AnAnswerThatDripsInWholeIsServed) {
    const std::string html = "<html><body>" + std::string(300, 'd') + "</body></html>";
    Reply dripping = page(html);
    dripping.drip = 2ms;
    game.on("/drip.php", dripping);
    BrowserAnswer answer = visit("/drip.php");
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.body.starts_with(html)) << answer.body;
    EXPECT_EQ(shownCount(answer), count + 1);
}

// An answer that drips a byte now and then without end, whose bytes never
// leave the program silent for long.
Reply endlessDrip() {
    Reply endless = raw("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(1'000'000, 'x'));
    endless.drip = 100ms;
    return endless;
}

TEST_F(GameServerFaults, AServerThatStallsIsAClearFailure) {
    if (!fullFaultRuns()) GTEST_SKIP() << "waits out the program's time limit: `make faults` runs it";
    game.on("/stall.php", raw("HTTP/1.1 200 OK\r\n", Then::stall));
    expectSaysWhatWentWrong(visitPatiently("/stall.php"), "the answer took longer than 60000 ms");
    expectServedAgain();
}

TEST_F(GameServerFaults, AServerThatDripsForeverIsAClearFailure) {
    if (!fullFaultRuns()) GTEST_SKIP() << "waits out the program's time limit: `make faults` runs it";
    game.on("/endless.php", endlessDrip());
    expectSaysWhatWentWrong(visitPatiently("/endless.php"), "the answer took longer than 60000 ms");
    expectServedAgain();
}

// The same limit on a small scale, quick enough for every run: both ways of
// asking a server give up once the answer's time is up.
TEST(DrippingServer, IsGivenUpOnceTheAnswersTimeIsUp) {
    StandInGame game;
    game.on("/endless.php", endlessDrip());
    const StreamLimits limits{.connect = 1s, .silence = 1s, .answer = 300ms};
    Uri uri = *Uri::parseAbsolute(game.address() + "endless.php");
    ExchangeTarget target = buildServerRequest("test", std::nullopt, uri, std::nullopt);
    try {
        simpleHTTP(target, limits);
        ADD_FAILURE() << "the answer was read";
    } catch (const StreamFailure& e) {
        EXPECT_STREQ(e.what(), "the answer took longer than 300 ms");
    }
    ChannelSettings settings;
    settings.limits = limits;
    auto channel = openConnectionChannel(game.address(), settings);
    try {
        requestViaConnchan(*channel, target);
        ADD_FAILURE() << "the answer was read";
    } catch (const StreamFailure& e) {
        EXPECT_STREQ(e.what(), "the answer took longer than 300 ms");
    }
}

// A game server of the test's own, which it can take away and bring back on
// the same port. The kingdom outlives the handlers that use it.
struct ServerOfItsOwn {
    explicit ServerOfItsOwn(std::uint16_t port = 0) : game(std::make_unique<StandInGame>(port)) {
        kingdom.emplace(*game);
        serveBobsLogins(*game);
    }
    ~ServerOfItsOwn() { game.reset(); }
    std::unique_ptr<StandInGame> game;
    std::optional<StandInKingdom> kingdom;
};

using GameServerOutage = FaultTest;

TEST_F(GameServerOutage, AServerThatGoesAwayAndComesBackServesAgain) {
    auto server = std::make_unique<ServerOfItsOwn>();
    const std::uint16_t serverPort = server->game->port();
    startProxy({{"QUILLGATE_SERVER", server->game->address()}});
    ASSERT_EQ(logInAsBob().status, 302) << console();
    std::optional<long> count = shownCount(visit("/town.php"));
    ASSERT_TRUE(count) << console();

    server.reset();
    expectSaysWhatWentWrong(visit("/town.php"), "Connection refused");
    EXPECT_TRUE(program->waitForConsole("connection error: ")) << console();

    server = std::make_unique<ServerOfItsOwn>(serverPort);
    EXPECT_EQ(shownCount(visit("/town.php")), *count + 1) << console();
}

}  // namespace
}  // namespace qg::test
