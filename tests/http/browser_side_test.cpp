#include "http/browser_side.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/literal.h"
#include "support/stream_pair.h"

namespace qg {
namespace {

using test::connectedPair;
using namespace std::chrono_literals;

enum class Ending { close, keepOpen, reset };

// The request as "METHOD target headers body", or the printed read failure.
std::string describe(const ReadResult<Request>& result) {
    if (auto* failure = std::get_if<ReadFailure>(&result)) return printReadFailure(*failure);
    const Request& r = std::get<Request>(result);
    return r.method + " " + r.target.toString() + " " + printed(r.headers) + " " + printed(r.body);
}

// What receiveHTTP makes of the bytes a browser sends. A stream left open fails
// after half a second, so a reader that waits for more shows as a failure.
std::string receive(const std::string& bytes, Ending ending) {
    auto [browser, proxy] = connectedPair({1'000ms, 500ms});
    if (!bytes.empty()) browser.write(bytes);
    if (ending == Ending::close) browser.close();
    if (ending == Ending::reset) browser.abort();
    return describe(receiveHTTP(proxy));
}

struct ReceiveCase {
    const char* name;
    std::string bytes;
    Ending ending;
    std::string expected;
};

TEST(ReceiveHTTP, ReadsTheRequestAsItsHeadersSay) {
    const std::string chunked =
        "POST /chat.php HTTP/1.1\r\nTransfer-Encoding: Chunked \r\nContent-Length: 3\r\n\r\n"
        "4\r\nabcd\r\n6;ext=1\r\nefghij\r\n0\r\nX-After: t\r\n\r\n";
    const std::vector<ReceiveCase> cases = {
        {"plain GET", "GET /main.php?x=2 HTTP/1.1\r\nHost: localhost\r\n\r\n", Ending::keepOpen,
         R"(GET /main.php?x=2 [("Host","localhost")] "")"},
        {"older version", "GET /main.php?x=2 HTTP/1.0\r\nHost: localhost\r\n\r\n", Ending::keepOpen,
         R"(GET /main.php?x=2 [("X-HTTP-Version","HTTP/1.0"),("Host","localhost")] "")"},
        {"no version", "GET /\r\n\r\n", Ending::keepOpen, R"(GET / [] "")"},
        {"empty lines first", "\r\n\n\r\nGET / HTTP/1.1\r\n\r\n", Ending::keepOpen, R"(GET / [] "")"},
        {"lone line feeds", "GET / HTTP/1.1\nA: 1\n\n", Ending::keepOpen, R"(GET / [("A","1")] "")"},
        {"head ends with the input", "GET / HTTP/1.1\r\nA: 1", Ending::close, R"(GET / [("A","1")] "")"},
        {"continued header", "GET / HTTP/1.1\r\nA: one\r\n  two\r\n\r\n", Ending::keepOpen,
         R"(GET / [("A","one two")] "")"},
        {"brackets in the query", "GET /a.php?x[1]=2 HTTP/1.1\r\n\r\n", Ending::keepOpen,
         R"(GET /a.php?x%5B1%5D=2 [] "")"},
        {"custom method", "FOO / HTTP/1.1\r\n\r\n", Ending::keepOpen, R"(FOO / [] "")"},
        {"methods keep their case", "get / HTTP/1.1\r\n\r\n", Ending::keepOpen, R"(get / [] "")"},
        {"length", "POST / HTTP/1.1\r\nContent-Length: 7\r\n\r\nabcdefgh", Ending::keepOpen,
         R"(POST / [("Content-Length","7")] "abcdefg")"},
        {"length with a tail", "POST / HTTP/1.1\r\ncontent-length:  7xyz\r\n\r\nabcdefg", Ending::keepOpen,
         R"(POST / [("content-length","7xyz")] "abcdefg")"},
        {"no length, no body", "POST / HTTP/1.1\r\n\r\nextra bytes", Ending::keepOpen, R"(POST / [] "")"},
        {"chunked wins over a length", chunked, Ending::keepOpen,
         R"(POST /chat.php [("Transfer-Encoding","Chunked "),("Content-Length","3"),("X-After","t")] "abcdefghij")"},
        {"only a method", "GET\r\n\r\n", Ending::keepOpen,
         R"(ErrorParse "parseRequestHead Request command line parse failure: GET")"},
        {"target that is no URI", "GET /a%zz HTTP/1.1\r\n\r\n", Ending::keepOpen,
         R"(ErrorParse "parseRequestHead Request command line parse failure: GET /a%zz HTTP/1.1")"},
        {"length that is no number", "POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\n", Ending::keepOpen,
         R"(ErrorParse "unrecognized Content-Length value abc")"},
        {"negative length", "POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", Ending::keepOpen,
         R"(ErrorParse "unrecognized Content-Length value -5")"},
        {"overflowing length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         Ending::keepOpen, R"(ErrorParse "unrecognized Content-Length value 99999999999999999999999")"},
        {"other coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nxyz", Ending::keepOpen,
         R"(ErrorParse "receiveHTTP Unknown Transfer-Encoding")"},
        {"overflowing chunk", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n",
         Ending::keepOpen, R"(ErrorParse "receiveHTTP bad chunk size line: ffffffffffffffffff")"},
        {"body cut short", "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", Ending::close, "ErrorClosed"},
        {"chunk cut short", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc", Ending::close,
         "ErrorClosed"},
        {"nothing sent", "", Ending::close, "ErrorClosed"},
        {"only empty lines", "\r\n\r\n", Ending::close, "ErrorClosed"},
        {"reset", "", Ending::reset, "ErrorReset"},
        {"silence", "GET / HTTP/1.1\r\n", Ending::keepOpen, R"(ErrorMisc "nothing arrived for 500 ms")"},
        // A body over the limit is refused before any of it is read: the browser is still sending.
        {"length over the limit", "POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\nabc", Ending::keepOpen,
         R"(ErrorTooLarge "its body is larger than 1048576 bytes")"},
        {"chunk over the limit", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\nabc",
         Ending::keepOpen, R"(ErrorTooLarge "its body is larger than 1048576 bytes")"},
        {"chunks over the limit together",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n80000\r\n" + std::string(0x80000, 'a') +
             "\r\n7fff9\r\n",
         Ending::keepOpen, R"(ErrorTooLarge "its body is larger than 1048576 bytes")"},
    };
    for (const auto& c : cases) EXPECT_EQ(receive(c.bytes, c.ending), c.expected) << c.name;
}

TEST(ReceiveHTTP, RefusesAHeadOfMoreThanOneMebibyte) {
    auto [browser, proxy] = connectedPair();
    std::thread sender([&browser] {
        try {
            browser.write("GET / HTTP/1.1\r\n");
            for (int i = 0; i < 2100; ++i) browser.write("X-Filler: " + std::string(500, 'x') + "\r\n");
        } catch (const StreamFailure&) {
            // The reader stopped reading and closed.
        }
    });
    EXPECT_EQ(describe(receiveHTTP(proxy)), R"(ErrorTooLarge "its head is larger than 1048576 bytes")");
    proxy.close();
    sender.join();
}

TEST(ReceiveHTTP, TakesABodyOfExactlyTheLimit) {
    const std::string body(requestPartLimit, 'b');
    auto [browser, proxy] = connectedPair();
    std::thread sender(
        [&browser, &body] { browser.write("POST / HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n" + body); });
    auto read = receiveHTTP(proxy);
    sender.join();
    ASSERT_TRUE(std::holds_alternative<Request>(read)) << describe(read).substr(0, 200);
    EXPECT_EQ(std::get<Request>(read).body, body);
}

// The whole answer as the browser receives it, up to the close.
std::string answered(const Response& answer, const std::string& request = "GET / HTTP/1.1\r\n\r\n") {
    auto [browser, proxy] = connectedPair();
    browser.write(request);
    std::thread server([&proxy, &answer] {
        receiveHTTP(proxy);
        respondHTTP(proxy, answer);
        closeHttpStream(proxy);
    });
    std::string received;
    try {
        browser.readToEnd(received);
    } catch (const StreamFailure& failure) {
        received += std::string("[") + failure.what() + "]";
    }
    browser.close();
    server.join();
    return received;
}

TEST(RespondHTTP, WritesTheAnswerAsItIsAndNothingMore) {
    EXPECT_EQ(answered({200, "", {{"Content-Type", "text/html; charset=UTF-8"}}, "hi"}),
              "HTTP/1.1 200 \r\nContent-Type: text/html; charset=UTF-8\r\n\r\nhi");
    EXPECT_EQ(answered({503, "", {}, "x"}), "HTTP/1.1 503 \r\n\r\nx");
    EXPECT_EQ(answered({302, "Found", {{"location", "/a"}, {"location", "/b"}}, ""}),
              "HTTP/1.1 302 Found\r\nlocation: /a\r\nlocation: /b\r\n\r\n");
}

TEST(RespondHTTP, TheBrowserGetsAWholeLargeAnswerThoughItsBodyWentUnread) {
    std::string body(4 << 20, 'p');
    std::string received =
        answered({200, "", {}, body}, "POST / HTTP/1.1\r\n\r\n" + std::string(100'000, 'u'));
    EXPECT_EQ(received.size(), std::string("HTTP/1.1 200 \r\n\r\n").size() + body.size());
}

}  // namespace
}  // namespace qg
