// Which road a request takes: the program's own pages by their exact path, and
// the pages that run or are refused without a readable state.
#include "base/md5.h"
#include "end_to_end/proxy_fixture.h"

namespace qg::test {
namespace {

// A session that the game does not know, so that no state can be read for it.
const std::string strangerCookie = "PHPSESSID=stranger";

class Dispatch : public ProxyTest {
  protected:
    Dispatch() { playTheKingdom(); }

    bool gameGot(const std::string& method, const std::string& path) const {
        for (const auto& seen : game.requests())
            if (seen.request.method == method && seen.request.target.path == path) return true;
        return false;
    }
    std::size_t consoleCount(const std::string& line) const {
        std::string shown = console();
        std::size_t count = 0;
        for (std::size_t at = shown.find(line); at != std::string::npos; at = shown.find(line, at + 1))
            ++count;
        return count;
    }
};

TEST_F(Dispatch, OnlyTheExactPathOfAnOwnPageIsTheProgramsOwn) {
    startProxy();
    ASSERT_EQ(logInAsBob().status, 302);
    struct Case {
        std::string target;
        std::string path;
        std::string page;  // part of what the game answers
    };
    const Case cases[] = {
        {"/Custom-Settings?pwd=" + bobPwd, "/Custom-Settings", "Not found: /Custom-Settings"},
        {"/custom-settings/?pwd=" + bobPwd, "/custom-settings/", "Not found: /custom-settings/"},
        {"/CUSTOM-LOGS", "/CUSTOM-LOGS", "Not found: /CUSTOM-LOGS"},
        {"/custom-logs/", "/custom-logs/", "Not found: /custom-logs/"},
        {"/Afterlife.php", "/Afterlife.php", "Not found: /Afterlife.php"},
        {"/login.php", "/login.php", "<form action=\"login.php\" method=\"post\">"},  // loading the form
    };
    for (const Case& c : cases) {
        BrowserAnswer answer = get(c.target, {{"Cookie", bobCookie}});
        EXPECT_NE(answer.body.find(c.page), std::string::npos) << c.target << "\n" << answer.body;
        EXPECT_TRUE(gameGot("GET", c.path)) << c.target;
    }
    EXPECT_EQ(consoleCount("Logging in...\n"), 1u) << console();
}

TEST_F(Dispatch, WithoutAReadableStateALogoutStoresNothingAndTheAfterlifeStillRuns) {
    const std::string sessionFile = "state/session-" + md5Hex("stranger") + ".state";
    std::filesystem::create_directories(folder / "state");
    writeFileBytes(folder / sessionFile, "fromList [(\"left\",\"over\")]\r\n");
    startProxy();
    const std::string unreadable = "can't currently read state\n";

    BrowserAnswer logout = get("/logout.php", {{"Cookie", strangerCookie}});
    EXPECT_NE(logout.body.find("Goodbye."), std::string::npos) << logout.body;
    ASSERT_TRUE(program->waitForConsole(unreadable)) << console();
    EXPECT_TRUE(kingdom->actionBarRequests().empty());
    EXPECT_EQ(console().find("stored settings on server"), std::string::npos) << console();

    BrowserAnswer afterlife = get("/afterlife.php", {{"Cookie", strangerCookie}});
    EXPECT_NE(afterlife.body.find("You have reached the afterlife."), std::string::npos) << afterlife.body;
    EXPECT_EQ(readFileBytes(path(sessionFile)), "fromList []\r\n");
    // A later page's line shows that the afterlife printed none of its own.
    std::size_t shown = console().size();
    get("/town.php", {{"Cookie", strangerCookie}});
    ASSERT_TRUE(program->waitForConsoleAfter(shown, unreadable)) << console();
    EXPECT_EQ(consoleCount(unreadable), 2u) << console();
    EXPECT_EQ(console().find("Error: Can't read state!"), std::string::npos) << console();
}

}  // namespace
}  // namespace qg::test
