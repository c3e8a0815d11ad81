#include "http/server_exchange.h"

#include <gtest/gtest.h>

#include "base/literal.h"
#include "base/version.h"
#include "support/console_capture.h"
#include "support/stand_in_game.h"
#include "unresolvable_host.h"

namespace qg {
namespace {

using test::StandInGame;

Uri at(const std::string& text) { return uriFromString(text); }

TEST(BuildServerRequest, MakesAGetOrAFormPostForTheAddress) {
    ExchangeTarget get = buildServerRequest("ua", std::nullopt, at("http://www.example.com"), std::nullopt);
    EXPECT_EQ(printRequestHead(get.request),
              "GET / HTTP/1.1\r\nHost: www.example.com\r\nUser-Agent: ua\r\n\r\n");
    EXPECT_EQ(get.request.body, "");
    EXPECT_EQ(get.uri, at("http://www.example.com"));

    ExchangeTarget post = buildServerRequest("ua", "PHPSESSID=abc", at("http://127.0.0.1:8080/a.php?b=1#top"),
                                             FormParams{{"action", "x y"}, {"which", "2"}});
    EXPECT_EQ(
        printRequestHead(post.request),
        "POST /a.php?b=1 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nUser-Agent: ua\r\nCookie: PHPSESSID=abc\r\n"
        "Content-Length: 18\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n");
    EXPECT_EQ(post.request.body, "action=x+y&which=2");
}

// A line break in a value would let the rest pass for a header of its own.
TEST(BuildServerRequest, RefusesAHeaderValueWithALineBreak) {
    struct Case {
        std::string userAgent;
        std::optional<std::string> cookie;
        const char* header;
    };
    const std::vector<Case> cases = {
        {"ua\rX-Injected: 1", std::nullopt, "User-Agent"},
        {"ua", "PHPSESSID=abc\nX-Injected: 1", "Cookie"},
        {"ua", "PHPSESSID=abc\r", "Cookie"},
    };
    for (const auto& c : cases) {
        try {
            buildServerRequest(c.userAgent, c.cookie, at("http://www.example.com/"), std::nullopt);
            ADD_FAILURE() << c.header << " was taken with its line break";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.what(), "the request's " + std::string(c.header) +
                                          " header holds a line break, so the request is not sent");
        }
    }
}

TEST(SimpleHTTP, SendsTheRequestOverAConnectionOfItsOwn) {
    StandInGame game;
    game.on("/page.php", test::answer(200, {{"set-cookie", "a=1"}}, "the page"));
    Uri uri = at(game.address() + "page.php?x=1");
    ExchangeResult result = simpleHTTP(buildServerRequest("ua", "c=1", uri, std::nullopt));
    EXPECT_EQ(result.uri, uri);
    EXPECT_EQ(result.answer.status, 200);
    EXPECT_EQ(result.answer.body, "the page");
    EXPECT_EQ(printed(result.answer.headers), R"([("Set-Cookie","a=1"),("Content-Length","8")])");
    ASSERT_EQ(game.requests().size(), 1u);
    EXPECT_EQ(game.requests()[0].raw,
              "GET /page.php?x=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(game.port()) +
                  "\r\nUser-Agent: ua\r\nCookie: c=1\r\n\r\n");
}

// Half a download never passes for a whole one, and the console line that
// tells of it shows no secret in the clear.
TEST(SimpleHTTP, ABodyCutShortFailsAndIsReportedWithItsSecretsMasked) {
    StandInGame game;
    game.on("/inv.php", test::raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"));
    Uri uri = at(game.address() + "inv.php?pwd=f00d&password=hunter2&response=r3&which=1");
    test::ConsoleCapture console;
    try {
        simpleHTTP(buildServerRequest("ua", "PHPSESSID=s3cret; other=x", uri, std::nullopt));
        FAIL() << "a cut body was taken for a whole one";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(),
                     R"(simpleHTTP [Left (ErrorMisc "the body ended after 3 of its 10 bytes")])");
    }
    EXPECT_EQ(console.text(),
              "simpleHTTP: Left (ErrorMisc \"the body ended after 3 of its 10 bytes\") while downloading "
              "GET /inv.php?pwd=***&password=***&response=***&which=1 HTTP/1.1\r\nHost: 127.0.0.1:" +
                  std::to_string(game.port()) + "\r\nUser-Agent: ua\r\nCookie: PHPSESSID=***; other=***\n");
}

TEST(SimpleHTTP, AnUnreadableAnswerNamesItsReadFailure) {
    struct Case {
        const char* name;
        std::string answer;
        std::string printed;  // the printed result
    };
    const std::vector<Case> cases = {
        {"unknown coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n",
         R"(Left (ErrorParse "switchResponse Unknown Transfer-Encoding"))"},
        {"negative chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nabcde\r\n0\r\n\r\n",
         R"(Left (ErrorParse "switchResponse negative chunk size: -5"))"},
    };
    for (const auto& c : cases) {
        StandInGame game;
        game.on("/bad", test::raw(c.answer));
        test::ConsoleCapture console;
        try {
            simpleHTTP(buildServerRequest("ua", std::nullopt, at(game.address() + "bad"), std::nullopt));
            ADD_FAILURE() << c.name << " gave an answer";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.what(), "simpleHTTP [" + c.printed + "]") << c.name;
        }
        std::string lines = console.text();
        EXPECT_EQ(lines.rfind("simpleHTTP: " + c.printed + " while downloading GET /bad HTTP/1.1\r\n", 0), 0u)
            << lines;
    }
}

// Nothing goes out for an address that is not http: not even a connection.
TEST(SimpleHTTP, RefusesEveryOtherSchemeBeforeConnecting) {
    StandInGame game;
    game.on("/", test::page("ok"));
    for (std::string scheme : {"https", "ftp"}) {
        Uri secure = at(scheme + "://127.0.0.1:" + std::to_string(game.port()) + "/?pwd=1");
        try {
            simpleHTTP(buildServerRequest("ua", "PHPSESSID=abc", secure, std::nullopt));
            FAIL() << scheme << " was fetched";
        } catch (const Failure& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "cannot fetch " + scheme + "://127.0.0.1:" + std::to_string(game.port()) +
                          "/?pwd=***: only http addresses are fetched, and this one is " + scheme);
        }
    }
    downloadUri(game.uri());
    ASSERT_EQ(game.requests().size(), 1u);
    EXPECT_EQ(game.requests()[0].connection, 1u);
}

TEST(DownloadUri, GetsTheBodyWithTheProgramsOwnUserAgentAndNoCookie) {
    StandInGame game;
    game.on("/data/items.txt", test::page("1\tstick\n"));
    EXPECT_EQ(downloadUri(at(game.address() + "data/items.txt")), "1\tstick\n");
    Request sent = game.requests().at(0).request;
    EXPECT_EQ(findHeader(sent.headers, "User-Agent"), std::string(programUserAgent));
    EXPECT_EQ(findHeader(sent.headers, "Cookie"), std::nullopt);
}

// The data files' downloads judge the status themselves; a redirect is not followed.
TEST(DownloadUri, GivesTheAnswerWhateverItsStatus) {
    StandInGame game;
    game.on("/gone.txt", test::answer(404, {}, "no such file"));
    game.on("/moved.txt", test::redirect("/gone.txt"));
    EXPECT_EQ(downloadUri(at(game.address() + "gone.txt")), "no such file");
    DownloadAnswer gone = downloadOnce(at(game.address() + "gone.txt"));
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.body, "no such file");
    EXPECT_EQ(downloadOnce(at(game.address() + "moved.txt")).status, 302);
    EXPECT_EQ(game.requests().size(), 3u);
}

TEST(DownloadUri, AnUnreachableHostRaisesTheSocketsFailureWithoutAConsoleLine) {
    test::ConsoleCapture console;
    EXPECT_THROW(downloadUri(at("http://" + test::unresolvableHost + "/items.txt")), Failure);
    std::uint16_t closedPort = TcpListener(0).port();
    EXPECT_THROW(downloadUri(at("http://127.0.0.1:" + std::to_string(closedPort) + "/")), Failure);
    EXPECT_EQ(console.text(), "");
}

}  // namespace
}  // namespace qg
