#include "http/server_exchange.h"

#include <gtest/gtest.h>

#include "base/literal.h"
#include "base/version.h"
#include "support/console_capture.h"
#include "support/stand_in_game.h"
#include "support/stream_pair.h"
#include "unresolvable_host.h"

namespace qg {
namespace {

using test::connectedPair;
using test::StandInGame;
using namespace std::chrono_literals;

Uri at(const std::string& text) { return uriFromString(text); }

TEST(BuildServerRequest, MakesAGetOrAFormPostForTheAddress) {
    ExchangeTarget get = buildServerRequest("ua", std::nullopt, at("http://www.example.com"), std::nullopt);
    EXPECT_EQ(printRequestHead(get.request),
              "GET / HTTP/1.1\r\nHost: www.example.com\r\nUser-Agent: ua\r\n\r\n");
    EXPECT_EQ(get.request.body, "");
    EXPECT_EQ(get.uri, at("http://www.example.com"));

    // The port goes into Host because the address names one, and the fragment "#top" is left out
    // of the request line. The form body "action=x+y&which=2" is 10 + 1 + 7 = 18 bytes, which
    // Content-Length has to state exactly.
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
    // Either half of a line break is enough to refuse, on its own and even as the last character;
    // the message names the header but does not repeat its value.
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

// keepOpen leaves the sending side open after its bytes. A reader that wrongly waits for a body
// then runs into the read timeout instead of an end of input, so these cases show that it stops by
// itself.
enum class Ending { close, keepOpen };

struct ReaderCase {
    const char* name;
    std::string bytes;  // what the server sends
    std::string expected;
    Ending ending = Ending::close;
    std::string method = "GET";
};

// "code reason headers body" and what stayed unread, the read failure, or the raised failure.
std::string readWith(const ReaderCase& c) {
    // The second value is the read timeout, the 500 ms that the "silence" case expects in its
    // message. One thread can play both ends because each case's bytes fit into the socket buffers
    // before the reader starts.
    auto [proxy, server] = connectedPair({1'000ms, 500ms});
    server.write(c.bytes);
    if (c.ending == Ending::close) server.close();
    // readResponse gets the request as well as the stream: the answer to a HEAD has no body
    // whatever its headers say, and a 417 makes it send the request again.
    Request sent{c.method, *Uri::parseReference("/x"), {}, {}};
    try {
        ReadResult<Response> result = readResponse(proxy, sent);
        if (auto* failure = std::get_if<ReadFailure>(&result)) return printReadFailure(*failure);
        const Response& r = std::get<Response>(result);
        std::string out = std::to_string(r.status) + " " + printed(r.reason) + " " + printed(r.headers) +
                          " " + printed(r.body);
        // What is left over shows that the reader took no byte past the body: "hello world" with a
        // length of 5 leaves " world". With the connection still open, readToEnd would wait for an
        // end that does not come, so the check is skipped.
        if (c.ending == Ending::close) {
            std::string rest;
            proxy.readToEnd(rest);
            if (!rest.empty()) out += " rest " + printed(rest);
        }
        return out;
    } catch (const std::exception& e) {
        return std::string("raised: ") + e.what();
    }
}

TEST(ResponseReader, ReadsTheBodyAsTheStatusAndHeadersSay) {
    // Chunk sizes 4 and 6 give the ten bytes "abcdefghij"; the 0 chunk ends the body, and the
    // trailer header after it is read off the stream but not added to the answer's headers.
    const std::string chunks = "4\r\nabcd\r\n6\r\nefghij\r\n0\r\nX-Trailer: dropped\r\n\r\n";
    // Answers to HEAD, 204 and 304 have no body even if they state a length. Otherwise chunked
    // coding beats Content-Length, and with neither the body runs to the close. Chunk sizes are
    // hexadecimal, so "1a" is 26 bytes, and 10000000000000000 is 2 to the 64th, one more than 64
    // bits can hold. Blanks before a length are skipped, but one after it is an error. Known
    // header names come back in their standard form, while "x-Own" stays as sent.
    const std::vector<ReaderCase> cases = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello world",
         R"(200 "OK" [("Content-Length","5")] "hello" rest " world")"},
        {"length with blanks before", "HTTP/1.1 200 OK\r\nContent-Length:   5\r\n\r\nhello",
         R"(200 "OK" [("Content-Length","5")] "hello")"},
        {"names in their standard form",
         "HTTP/1.1 302 Found\r\nset-cookie: a=1\r\nLOCATION: /b\r\nx-Own: 1\r\n"
         "content-length: 0\r\n\r\n",
         R"(302 "Found" [("Set-Cookie","a=1"),("Location","/b"),("x-Own","1"),("Content-Length","0")] "")"},
        {"empty reason", "HTTP/1.1 200 \r\nContent-Length: 0\r\n\r\n",
         R"(200 "" [("Content-Length","0")] "")"},
        {"no reason at all", "HTTP/1.0 404\r\nContent-Length: 0\r\n\r\n",
         R"(404 "" [("Content-Length","0")] "")"},
        {"a lone line feed does not end the head", "HTTP/1.1 200 OK\n\nX: y\r\nContent-Length: 1\r\n\r\nz",
         R"(200 "OK" [("X","y"),("Content-Length","1")] "z")"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n" + chunks,
         R"(200 "OK" [("Transfer-Encoding","Chunked")] "abcdefghij")"},
        {"chunked with a semicolon", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked;\r\n\r\n" + chunks,
         R"(200 "OK" [("Transfer-Encoding","chunked;")] "abcdefghij")"},
        {"chunk extension",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a;name=x\r\n" + std::string(26, 'q') +
             "\r\n0\r\n\r\n",
         R"(200 "OK" [("Transfer-Encoding","chunked")] "qqqqqqqqqqqqqqqqqqqqqqqqqq")"},
        {"chunk line without digits ends the body",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n\r\n",
         R"(200 "OK" [("Transfer-Encoding","chunked")] "")"},
        {"chunked ignores a length",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks,
         R"(200 "OK" [("Content-Length","2"),("Transfer-Encoding","chunked")] "abcdefghij")"},
        {"to the close", "HTTP/1.1 200 OK\r\n\r\nall of it", R"(200 "OK" [] "all of it")"},
        {"304 has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n",
         R"(304 "Not Modified" [("Content-Length","10")] "")", Ending::keepOpen},
        {"204 has no body", "HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n",
         R"(204 "No Content" [("Content-Length","10")] "")", Ending::keepOpen},
        {"HEAD has no body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n",
         R"(200 "OK" [("Content-Length","10")] "")", Ending::keepOpen, "HEAD"},
        {"provisional answers are skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         R"(200 "OK" [("Content-Length","2")] "ok")"},
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
         R"(ErrorMisc "the body ended after 3 of its 10 bytes")"},
        {"length followed by a blank", "HTTP/1.1 200 OK\r\nContent-Length: 5 \r\n\r\nhello",
         R"(ErrorParse "unrecognized content-length value 5 ")"},
        {"length with letters", "HTTP/1.1 200 OK\r\nContent-Length: 5abc\r\n\r\nhello",
         R"(ErrorParse "unrecognized content-length value 5abc")"},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
         R"(ErrorParse "unrecognized content-length value -1")"},
        {"overflowing length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
         R"(ErrorParse "unrecognized content-length value 99999999999999999999")"},
        {"other coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxx",
         R"(ErrorParse "switchResponse Unknown Transfer-Encoding")"},
        {"overflowing chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\n",
         R"(ErrorParse "switchResponse chunk size too large: 10000000000000000")"},
        {"negative chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nabcde\r\n0\r\n\r\n",
         R"(ErrorParse "switchResponse negative chunk size: -5")"},
        {"empty first line", "\r\nHTTP/1.1 200 OK\r\n\r\n",
         R"(ErrorParse "parseResponseHead Response status line parse failure: ")"},
        {"garbled status line", "HTTP/1.1 2x0 OK\r\n\r\n",
         R"(ErrorParse "parseResponseHead Response status line parse failure: HTTP/1.1 2x0 OK")"},
        {"unknown code", "HTTP/1.1 600 Odd\r\n\r\n",
         R"(ErrorParse "Invalid response: Response code 600 not recognised")"},
        {"code starting with 0", "HTTP/1.1 099 Odd\r\n\r\n",
         R"(ErrorParse "Invalid response: Response code 099 not recognised")"},
        {"head cut short", "HTTP/1.1 200 OK\r\nA: b", "raised: the connection ended inside an answer's head"},
        {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc",
         "raised: the connection ended inside a chunk"},
        {"trailer cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX: 1\r\n",
         "raised: the connection ended inside a chunked body's trailer"},
        {"silence", "HTTP/1.1 200 OK\r\n", "raised: nothing arrived for 500 ms", Ending::keepOpen},
        {"a second 417", "HTTP/1.1 417 No\r\n\r\nHTTP/1.1 417 No\r\n\r\n",
         "raised: the server refused the request with 417 again after it was repeated"},
    };
    for (const auto& c : cases) EXPECT_EQ(readWith(c), c.expected) << c.name;
}

TEST(ResponseReader, WarnsOnceWhenTheAnswerHasNoLength) {
    test::ConsoleCapture console;
    // Name and expected text stay empty since readWith looks at neither. Without a length or
    // chunks, the close alone marks the end of the body.
    EXPECT_EQ(readWith({"", "HTTP/1.1 200 OK\r\n\r\nbody", ""}), R"(200 "OK" [] "body")");
    EXPECT_EQ(console.text(), "WARNING! No content-length header!\n");
}

TEST(ResponseReader, RepeatsTheRequestOnceAfterA417) {
    auto [proxy, server] = connectedPair();
    // Both answers are queued before the read starts: the 417 makes the reader write the request
    // again, and the 200 behind it is then taken as the answer to the repeat.
    server.write("HTTP/1.1 417 Expectation Failed\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    Request sent{"POST", *Uri::parseReference("/x"), {{"Content-Length", "3"}}, "abc"};
    ReadResult<Response> result = readResponse(proxy, sent);
    ASSERT_TRUE(std::holds_alternative<Response>(result));
    EXPECT_EQ(std::get<Response>(result).body, "ok");
    proxy.close();
    std::string again;
    server.readToEnd(again);
    // Just one copy is expected, body included: readResponse does not send the request the first
    // time, which is its caller's part, so what arrives here is the repeat alone.
    EXPECT_EQ(again, "POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc");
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
    // Of the four query values, pwd, password and response are masked, while "which" stays
    // readable; in the cookie both values are masked, the session's and the other one.
    Uri uri = at(game.address() + "inv.php?pwd=f00d&password=hunter2&response=r3&which=1");
    test::ConsoleCapture console;
    try {
        simpleHTTP(buildServerRequest("ua", "PHPSESSID=s3cret; other=x", uri, std::nullopt));
        FAIL() << "a cut body was taken for a whole one";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(),
                     R"(simpleHTTP [Left (ErrorMisc "the body ended after 3 of its 10 bytes")])");
    }
    // The report quotes the request head as sent apart from the masks, with its inner CRLFs kept
    // and its closing blank line replaced by a single line feed.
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
        // rfind with position 0 can match only at the start, so this is a starts-with check. The
        // rest of the text, from the Host line on, is left uncompared.
        EXPECT_EQ(lines.rfind("simpleHTTP: " + c.printed + " while downloading GET /bad HTTP/1.1\r\n", 0), 0u)
            << lines;
    }
}

// Nothing goes out for an address that is not http: not even a connection.
TEST(SimpleHTTP, RefusesEveryOtherSchemeBeforeConnecting) {
    StandInGame game;
    game.on("/", test::page("ok"));
    // Both addresses point at the game's real port, and "/" has a page to give, so a fetch that
    // went ahead as plain http would get an answer and be noticed.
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
    // A plain download follows the refused ones as a probe. Its request must be on connection 1: a
    // connection opened earlier without sending anything would not show in the number of requests,
    // but it would push this one to a higher number.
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
    // downloadUri hands back the bare body, so a caller that has to tell a 404 page from data
    // needs downloadOnce, which gives the status with it.
    DownloadAnswer gone = downloadOnce(at(game.address() + "gone.txt"));
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.body, "no such file");
    EXPECT_EQ(downloadOnce(at(game.address() + "moved.txt")).status, 302);
    // Two fetches of gone.txt and one of moved.txt make 3; following the redirect would have added
    // a fourth.
    EXPECT_EQ(game.requests().size(), 3u);
}

TEST(DownloadUri, AnUnreachableHostRaisesTheSocketsFailureWithoutAConsoleLine) {
    test::ConsoleCapture console;
    EXPECT_THROW(downloadUri(at("http://" + test::unresolvableHost + "/items.txt")), Failure);
    // Port 0 has the system pick a free port. The temporary listener is gone at the end of this
    // statement, so nothing listens there and the connection is refused.
    std::uint16_t closedPort = TcpListener(0).port();
    EXPECT_THROW(downloadUri(at("http://127.0.0.1:" + std::to_string(closedPort) + "/")), Failure);
    // Unlike a body cut short, a failure to connect is told by the exception alone.
    EXPECT_EQ(console.text(), "");
}

}  // namespace
}  // namespace qg
