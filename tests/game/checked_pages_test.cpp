#include "game/checked_pages.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_game.h"
#include "session/connection_exception.h"
#include "support/console_capture.h"
#include "support/stand_in_game.h"

namespace qg {
namespace {

using testing::FakeGame;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

using RawGet = std::function<std::string(const RefType&, std::string_view)>;

TEST(CheckedPages, RawGetsGiveThePageOnlyWhenItsPathIsTheOneAskedFor) {
    enum class Outcome { page, notLoggedIn, mismatch };
    struct Case {
        std::string address;
        std::string received;
        Outcome outcome;
    };
    // Only the paths are compared: queries may differ, but letter case counts. An answer from the
    // login or maintenance page means not logged in, yet a login page that was itself asked for is
    // returned like any other.
    const Case cases[] = {
        {"/charpane.php", "http://game/charpane.php", Outcome::page},
        {"/charpane.php?x=1", "http://game/charpane.php?y=2", Outcome::page},
        {"/login.php", "http://game/login.php", Outcome::page},
        {"/charpane.php", "http://game/login.php?invalid=1", Outcome::notLoggedIn},
        {"/charpane.php", "http://game/maint.php", Outcome::notLoggedIn},
        {"/charpane.php", "http://game/main.php", Outcome::mismatch},
        {"/charpane.php", "http://game/Charpane.php", Outcome::mismatch},
    };
    const std::pair<const char*, RawGet> functions[] = {{"fetchPage", getPageRaw},
                                                        {"fetchPageDirect", getPageRawDirect}};
    for (const auto& [field, get] : functions) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(field) + " " + c.address + " from " + c.received);
            FakeGame game;
            game.pages[c.address] = {"the page", c.received};
            RefType ref = game.record();
            // The capture spans all three outcomes, because a page and a login failure must leave
            // the console empty.
            CaptureStdout();
            switch (c.outcome) {
                case Outcome::page:
                    EXPECT_EQ(get(ref, c.address), "the page");
                    break;
                case Outcome::notLoggedIn:
                    EXPECT_THROW(get(ref, c.address), NotLoggedInException);
                    break;
                case Outcome::mismatch:
                    // The exception is caught by hand because its two addresses are checked too,
                    // each with its query still in place.
                    try {
                        get(ref, c.address);
                        ADD_FAILURE() << "no failure";
                    } catch (const UrlMismatchException& e) {
                        EXPECT_EQ(e.requested(), c.address);
                        EXPECT_EQ(e.received().toString(), c.received);
                    }
                    break;
            }
            std::string console = GetCapturedStdout();
            EXPECT_EQ(console, c.outcome == Outcome::mismatch
                                   ? "got uri: " + c.received + " when raw-getting " + c.address + "\n"
                                   : "");
            EXPECT_EQ(game.asked, std::vector<std::string>{std::string(field) + " " + c.address});
            // A raw get sends no form, and the single entry shows that a failure is not followed
            // by another fetch.
            EXPECT_EQ(game.forms, std::vector<OptionalForm>{std::nullopt});
        }
    }
}

TEST(CheckedPages, PageStepFailureComesBackAsPreformattedText) {
    FakeGame game;
    game.pages["/a.php"] = {"fine", "http://game/a.php"};
    // The third value marks the answer as failed. The caller gets no exception, only the text T
    // wrapped in a pre element, with the address unchanged.
    game.pages["/b.php?x=1"] = {"T", "http://game/b.php", true};
    RefType ref = game.record();
    PagePair a = getPage(ref, "/a.php");
    EXPECT_EQ(a.text, "fine");
    EXPECT_EQ(a.uri.toString(), "http://game/a.php");
    const FormParams form = {{"x", "y"}};
    PagePair b = postPage(ref, "/b.php?x=1", form);
    EXPECT_EQ(b.text, "<pre>T</pre>");
    EXPECT_EQ(b.uri.toString(), "http://game/b.php");
    EXPECT_EQ(game.asked, (std::vector<std::string>{"processPage /a.php", "processPage /b.php?x=1"}));
    EXPECT_EQ(game.forms, (std::vector<OptionalForm>{std::nullopt, form}));
}

// The first post passes although the answer's address has gained a query. In the second, the login
// page raises a mismatch, where a raw get would raise NotLoggedInException.
TEST(CheckedPages, CheckedPostTreatsTheLoginPageAsAnyOtherMismatch) {
    FakeGame game;
    game.pages["/actionbar.php"] = {"stored", "http://game/actionbar.php?x=1"};
    game.pages["/actionbar.php?action=set"] = {"login", "http://game/login.php"};
    RefType ref = game.record();
    EXPECT_EQ(postPageChecked(ref, "/actionbar.php", {{"a", "b"}}), "stored");
    CaptureStdout();
    EXPECT_THROW(postPageChecked(ref, "/actionbar.php?action=set", {{"a", "b"}}), UrlMismatchException);
    // This line shows bare paths, without host or query, unlike the line of the raw gets.
    EXPECT_EQ(GetCapturedStdout(), "got uri: /login.php when posting /actionbar.php\n");
}

TEST(CheckedPages, MismatchLineMasksTheFormPassword) {
    FakeGame game;
    // The password stands in both the requested and the received address, so masking just one of
    // them would fail the test.
    game.pages["/inv.php?pwd=abcdef"] = {"x", "http://game/main.php?pwd=abcdef"};
    RefType ref = game.record();
    CaptureStdout();
    EXPECT_THROW(getPageRaw(ref, "/inv.php?pwd=abcdef"), UrlMismatchException);
    std::string console = GetCapturedStdout();
    EXPECT_EQ(console.find("abcdef"), std::string::npos) << console;
}

// A space is not allowed in a URI, so parsing throws, and the empty list proves that no fetch
// field was called.
TEST(CheckedPages, AnAddressThatIsNoUriFailsBeforeAnythingIsFetched) {
    FakeGame game;
    RefType ref = game.record();
    EXPECT_THROW(getPageRaw(ref, "/a b.php"), Failure);
    EXPECT_THROW(getPage(ref, "/a b.php"), Failure);
    EXPECT_THROW(postPageChecked(ref, "/a b.php", {}), Failure);
    EXPECT_TRUE(game.asked.empty());
}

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
    // Cookies of both answers are kept in the order they came, but only the last Location: the
    // redirect's /main.php is gone, and so is X-Other.
    EXPECT_EQ(
        result.headers,
        (Headers{{"Set-Cookie", "PHPSESSID=abc123; path=/"}, {"Set-Cookie", "b=2"}, {"Location", "/x"}}));
    EXPECT_EQ(printed.rfind("posting login!\nset-cookie_single: ", 0), 0u) << printed;
    // The cookie is reported on the console, but its value must not show there.
    EXPECT_EQ(printed.find("abc123"), std::string::npos) << printed;

    auto seen = game.requests();
    // Stops the test here if a request is missing, since the lines below index both.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].request.method, "POST");
    EXPECT_EQ(seen[0].request.body, "loginname=Bob&password=");
    EXPECT_EQ(findHeaderNoCase(seen[0].request.headers, "Cookie"), std::nullopt);
    EXPECT_EQ(findHeaderNoCase(seen[0].request.headers, "User-Agent"), "agent");
    // The 302 turns the POST into a GET, which already carries the cookie from the redirect,
    // without its path attribute.
    EXPECT_EQ(seen[1].request.method, "GET");
    EXPECT_EQ(findHeaderNoCase(seen[1].request.headers, "Cookie"), "PHPSESSID=abc123");
}

}  // namespace
}  // namespace qg
