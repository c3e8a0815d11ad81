/*
 * Checks a login POST from the form fields sent to the headers handed back, against a local game
 * whose login page redirects. The fixed answers are registered first, the post runs while the
 * console is captured, and only then are the result, the printed text and the recorded requests
 * compared. Cookies are gathered along the whole way, while Location is taken from the last
 * answer.
 */
#include <gtest/gtest.h>

#include "game/checked_pages.h"
#include "support/console_capture.h"
#include "support/stand_in_game.h"

namespace qg {
namespace {

TEST(LoginPost, KeepsTheCookiesOfTheWayAndTheLastAnswersLocationAndCookies) {
    test::StandInGame game;
    game.on("/login.php", test::redirect("/main.php", 302, {{"Set-Cookie", "PHPSESSID=abc123; path=/"}}));
    game.on("/main.php",
            test::answer(200, {{"Set-Cookie", "b=2"}, {"X-Other", "1"}, {"Location", "/x"}}, "welcome"));

    test::ConsoleCapture console;
    FetchResult result =
        postLogin(uriFromString("/login.php"), {{"loginname", "Bob"}, {"password", ""}}, "agent", game.uri());
    std::string printed = console.text();

    EXPECT_EQ(result.text, "welcome");
    EXPECT_EQ(result.uri.path, "/main.php");
    // X-Other is dropped, and the redirect's own Location, /main.php, does not appear either.
    EXPECT_EQ(
        result.headers,
        (Headers{{"Set-Cookie", "PHPSESSID=abc123; path=/"}, {"Set-Cookie", "b=2"}, {"Location", "/x"}}));
    // A find from the right limited to position 0 is a test for the beginning of the text.
    EXPECT_EQ(printed.rfind("posting login!\nset-cookie_single: ", 0), 0u) << printed;
    EXPECT_EQ(printed.find("abc123"), std::string::npos) << printed;

    auto seen = game.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].request.method, "POST");
    EXPECT_EQ(seen[0].request.body, "loginname=Bob&password=");
    EXPECT_EQ(findHeaderNoCase(seen[0].request.headers, "Cookie"), std::nullopt);
    EXPECT_EQ(findHeaderNoCase(seen[0].request.headers, "User-Agent"), "agent");
    EXPECT_EQ(seen[1].request.method, "GET");
    EXPECT_EQ(findHeaderNoCase(seen[1].request.headers, "Cookie"), "PHPSESSID=abc123");
}

}  // namespace
}  // namespace qg
