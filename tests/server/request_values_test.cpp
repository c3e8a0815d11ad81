// What the connection takes from a browser's request before it queues it.
#include <gtest/gtest.h>

#include "base/failure.h"
#include "server/connection_handling.h"
#include "server/proxy_server.h"

namespace qg {
namespace {

// Only slashes at the very start are joined: "/a//b.php" keeps its pair, and so does an absolute
// address. By the URI syntax "//main.php" would name a host called main.php, yet the result has to
// be the path.
TEST(RequestValues, LeadingSlashesOfTheTargetBecomeOne) {
    struct Case {
        const char* target;
        const char* uri;
    };
    const Case cases[] = {{"/main.php", "/main.php"},
                          {"//main.php", "/main.php"},
                          {"///main.php?x=1", "/main.php?x=1"},
                          {"http://h/a.php", "http://h/a.php"},
                          {"/a//b.php", "/a//b.php"}};
    for (const Case& c : cases) {
        auto target = Uri::parseReference(c.target);
        ASSERT_TRUE(target) << c.target;
        EXPECT_EQ(requestUriOf(*target).toString(), c.uri) << c.target;
    }
}

// An empty body gives no form at all, not a form without fields. In "x+y%21" the plus becomes a
// space and %21 an exclamation mark. A trailing "&" adds no field, a name without "=" gets an
// empty value, and only the first "=" divides, so "x=a=b" gives "a=b".
TEST(RequestValues, AFormIsTheDecodedBodyAndAnEmptyBodyIsNone) {
    EXPECT_EQ(formParametersOf(""), std::nullopt);
    EXPECT_EQ(formParametersOf("a=1&b=x+y%21"), (FormParams{{"a", "1"}, {"b", "x y!"}}));
    EXPECT_EQ(formParametersOf("a=1&"), (FormParams{{"a", "1"}}));
    EXPECT_EQ(formParametersOf("flag&x=a=b"), (FormParams{{"flag", ""}, {"x", "a=b"}}));
}

// The header is found whatever its case, and the first of two wins. Without one, no space is left
// at the end.
TEST(RequestValues, TheUserAgentNamesTheProgramThePlatformAndTheBrowser) {
    EXPECT_EQ(forwardedUserAgent({}), "quillgate/2.21b-testing-pellam-3 (windows)");
    EXPECT_EQ(forwardedUserAgent({{"user-agent", "Mozilla/5.0"}, {"User-Agent", "second"}}),
              "quillgate/2.21b-testing-pellam-3 (windows) Mozilla/5.0");
}

// The whole path has to match, case included; the query plays no part.
TEST(RequestValues, OnlyTheThreeChatPathsGoToTheChatWorker) {
    for (const char* path : {"/favicon.ico", "/newchatmessages.php", "/submitnewchat.php"})
        EXPECT_TRUE(isChatRequest(uriFromString(std::string(path) + "?lasttime=0"))) << path;
    for (const char* path :
         {"/newchatmessages.php/", "/FAVICON.ICO", "/main.php", "/chat/newchatmessages.php"})
        EXPECT_FALSE(isChatRequest(uriFromString(path))) << path;
}

TEST(RequestValues, AFailureIsAnsweredAsPlainTextWithStatus500) {
    Response answer = failureAnswer(std::make_exception_ptr(UserError("no luck")));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.reason, "");
    EXPECT_EQ(answer.headers,
              (Headers{{"Content-Type", "text/plain; charset=UTF-8"}, {"Cache-Control", "no-cache"}}));
    EXPECT_EQ(answer.body, "Error:\n\nuser error (no luck)");
}

TEST(RequestValues, OnlyAHostOfTheLoopbackNamesThisComputer) {
    for (const char* host : {"localhost", "LocalHost:18481", "localhost:", " localhost:80 ", "127.0.0.1",
                             "127.0.0.1:18481", "127.255.0.9:1", "[::1]", "[::1]:18481"})
        EXPECT_TRUE(namesLoopback(host)) << host;
    for (const char* host :
         {"evil.example:18481", "localhost.evil.example", "evil.localhost", "127.0.0.1.evil.example",
          "128.0.0.1", "127.0.0.256", "127.0.0", "127.0.0.1.", "0127.0.0.1", "[::2]", "[::1", "::1",
          "localhost:80x", "localhost:18481:1", "", "[::1]x"})
        EXPECT_FALSE(namesLoopback(host)) << host;
}

TEST(RequestValues, AReadFailureIsPrintedWithItsSecretsMasked) {
    struct Case {
        ReadFailure failure;
        const char* printed;
    };
    // The masking works on raw text, so it also holds where no address can be parsed, as with
    // "%zz". Names match in any case and within longer ones, a value ends at "&" or a space, and
    // "x=1" stays readable.
    const Case cases[] = {
        {{ReadFailure::Kind::parse,
          "parseRequestHead Request command line parse failure: GET/login.php?password=hunter2&pwd=abc123"},
         "ErrorParse \"parseRequestHead Request command line parse failure: "
         "GET/login.php?password=***&pwd=***\""},
        {{ReadFailure::Kind::parse, "failure: GET /%zz?Old_PassWord=a&x=1&response=b HTTP/1.1"},
         "ErrorParse \"failure: GET /%zz?Old_PassWord=***&x=1&response=*** HTTP/1.1\""},
        {{ReadFailure::Kind::parse, "receiveHTTP bad chunk size line: password=hunter2&a=1"},
         "ErrorParse \"receiveHTTP bad chunk size line: password=***&a=1\""},
        {{ReadFailure::Kind::misc, "nothing arrived for 60000 ms"},
         "ErrorMisc \"nothing arrived for 60000 ms\""},
        {{ReadFailure::Kind::closed, ""}, "ErrorClosed"},
    };
    for (const Case& c : cases) EXPECT_EQ(printedReadFailure(c.failure), c.printed) << c.failure.text;
}

// Only a missing setting gives the default; an empty one is a failure. Blanks are not trimmed, and
// a number too long for 64 bits must fail rather than wrap round into the range.
TEST(RequestValues, ThePortIsAWholeNumberFrom1To65535) {
    EXPECT_EQ(readPort(std::nullopt), 18481);
    EXPECT_EQ(readPort("8080"), 8080);
    EXPECT_EQ(readPort("1"), 1);
    EXPECT_EQ(readPort("65535"), 65535);
    for (const char* text : {"abc", "", "8080 ", "0", "65536", "-1", "80.0", "99999999999999999999"})
        EXPECT_THROW(readPort(text), Failure) << text;
}

}  // namespace
}  // namespace qg
