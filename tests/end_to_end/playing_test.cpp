// Playing through the program: logins, the state they prepare, the settings
// copy on the game server, the afterlife, and a stop while page logs are pending.
#include <signal.h>

#include <filesystem>
#include <future>

#include "base/md5.h"
#include "end_to_end/proxy_fixture.h"
#include "storage/database.h"

namespace qg::test {
namespace {

// The value after the equals sign is the session id that the sessions table keeps only as its MD5
// hash.
const std::string aliceCookie = "PHPSESSID=standinalice";

// GoogleTest builds a new object for each test, so no folder, port, game or program is shared
// between tests. Starting the program is left to the test body, because some tests first place a
// script, a state file or a handler.
class Playing : public ProxyTest {
  protected:
    Playing() { playTheKingdom(); }

    // Sends the password field empty rather than leaving it out: a login without the field is
    // refused, as the plain password test shows. logIn("Bob") posts
    // loginname=Bob&password=&response=a1b2c3. The name goes in unescaped, so it must hold no
    // character that means something in a form body.
    BrowserAnswer logIn(const std::string& name, const Headers& headers = {}) {
        return post("/login.php", "loginname=" + name + "&password=&response=a1b2c3", headers);
    }
    // Looks at the disk at this moment only. A check that a file is missing means something only
    // once the program has ended, so the tests call this after waitForExit.
    bool hasStateFile(const std::string& name) const {
        return std::filesystem::exists(folder / ("state/" + name));
    }
    // Opens the database anew for each call, also while the program is still running. Numbers are
    // compared as text, which is why ascension 12 is expected as "12".
    std::vector<SqlRow> query(const std::string& file, const std::string& sql) const {
        auto db = Database::open(folder / file);
        return dbQuery(*db, sql, {});
    }
};

TEST_F(Playing, ALoginSendsTheBrowserToTheGameWithTheNewCookie) {
    startProxy();
    BrowserAnswer answer = logIn("Bob");
    // The space after 302 belongs to the status line even when the reason phrase is empty.
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 302 ");
    // The whole list is compared, so an additional, missing or reordered header fails the test
    // too.
    Headers expected{{"Set-Cookie", "PHPSESSID=standinbob; path=/"},
                     {"Location", "game.php"},
                     {"Content-Type", "text/html; charset=UTF-8"},
                     {"Cache-Control", "no-cache"}};
    EXPECT_EQ(answer.headers, expected);
    // Console output arrives through a pipe read by another thread, so a line may appear a little
    // after the answer and has to be waited for.
    EXPECT_TRUE(program->waitForConsole("Logging in as Bob (ascension 12)\n")) << console();
    auto rows = query("state/sessions.sqlite3",
                      "SELECT sessionid, serverurl, charactername, ascension FROM sessions;");
    EXPECT_EQ(rows, (std::vector<SqlRow>{{md5Hex("standinbob"), game.address(), "Bob", "12"}}));
    EXPECT_EQ(console().find("a1b2c3"), std::string::npos);
}

TEST_F(Playing, ALoginTellsTheConsoleEachOfItsStepsInOrder) {
    startProxy();
    ASSERT_EQ(logIn("Bob").status, 302);
    // The last step is awaited first, so that the copy of the console taken below already holds
    // the earlier ones.
    ASSERT_TRUE(program->waitForConsole("login.php redirect\n")) << console();
    // Lines of the state load and of the database preparation may fall between these.
    const std::string steps[] = {
        "Logging in...\n",
        "Login fetch \"/login.php\", gave \"/game.php\"\n",
        "new_cookie: Just \"PHPSESSID=***",
        "login.php getting state\n",
        "Registering new login: (Just \"" + md5Hex("standinbob") + "\"," + game.address() + ",\"Bob\",12)\n",
        "Logging in as Bob (ascension 12)\n",
        "loaded settings: nothing\n",
        "run automation scripts?: Nothing\n",
        "login.php redirect\n",
    };
    std::string shown = console();
    std::size_t at = 0;
    for (const std::string& step : steps) {
        // Each search starts where the previous step was found. Other lines may lie between the
        // steps, but a step that comes too early is not found.
        at = shown.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << shown;
    }
    // The game's header reads "PHPSESSID=standinbob; path=/", so the name followed by a semicolon
    // would show up only if the cookie were printed unmasked.
    EXPECT_EQ(shown.find("standinbob;"), std::string::npos) << shown;
}

TEST_F(Playing, ALoginRunsTheAutomateScriptOnceUnlessTheCharacterTurnedAutomationOff) {
    // The script fails on purpose: its error message reaches the console and carries the text it
    // was called with, which proves both that it ran and for what.
    writeScript("automate.lua", "error('automating ' .. text)\n");
    std::filesystem::create_directories(folder / "state");
    // Only Alice gets a stored setting. Bob has none, so the program reports "Nothing" for him and
    // runs the script.
    writeFileBytes(folder / "state/char-Alice.state", "fromList [(\"run automation scripts\",\"no\")]\r\n");
    startProxy();
    struct Case {
        std::string name;
        std::string session;
        int ascension;
        std::string automation;
    };
    const Case cases[] = {{"Bob", "standinbob", 12, "Nothing"}, {"Alice", "standinalice", 4, "Just \"no\""}};
    for (const Case& c : cases) {
        // Both logins write to the same console, so the second round must look only at what came
        // after this offset, or Bob's lines would answer for Alice.
        std::size_t before = console().size();
        BrowserAnswer answer = logIn(c.name);
        EXPECT_EQ(findHeader(answer.headers, "Location"), "game.php") << c.name;
        ASSERT_TRUE(program->waitForConsoleAfter(before, "login.php redirect\n")) << console();
        std::string shown = console().substr(before);
        std::size_t at = 0;
        for (const std::string& line :
             {"Registering new login: (Just \"" + md5Hex(c.session) + "\"," + game.address() + ",\"" +
                  c.name + "\"," + std::to_string(c.ascension) + ")\n",
              "run automation scripts?: " + c.automation + "\n"}) {
            at = shown.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << shown;
        }
        std::size_t automated = shown.find("automate.lua login error: ");
        // Had the script not run, automated would be npos, and the first two checks would fail: a
        // search from npos finds nothing, and npos is less than no position. The third check looks
        // one character past the first match, so a second run would be noticed.
        if (c.name == "Bob") {
            EXPECT_NE(shown.find("automating quillgate login redirect", automated), std::string::npos)
                << shown;
            EXPECT_LT(automated, shown.find("login.php redirect\n")) << shown;
            EXPECT_EQ(shown.find("automate.lua login error: ", automated + 1), std::string::npos) << shown;
        } else {
            EXPECT_EQ(automated, std::string::npos) << shown;
        }
    }
}

TEST_F(Playing, ALoginToASessionAlreadyRegisteredIsFinishedByTheCatchAll) {
    startProxy();
    ASSERT_EQ(findHeader(logIn("Bob").headers, "Location"), "game.php");
    BrowserAnswer again = logIn("Bob");
    EXPECT_EQ(again.statusLine, "HTTP/1.1 302 ");
    Headers expected{{"Set-Cookie", "PHPSESSID=standinbob; path=/"},
                     {"Content-Type", "text/html; charset=UTF-8"},
                     {"Cache-Control", "no-cache"}};
    // Comparing the whole list also shows that there is no Location header this time, although the
    // status is still 302.
    EXPECT_EQ(again.headers, expected);
    EXPECT_TRUE(
        program->waitForConsole("Error: Failed to read state. This can happen if you try to log in for the "
                                "first time in a day while in combat, in a choice adventure or in "
                                "valhalla.\nLogin error: "))
        << console();
    auto rows = query("state/sessions.sqlite3", "SELECT charactername FROM sessions;");
    EXPECT_EQ(rows, (std::vector<SqlRow>{{"Bob"}}));
}

TEST_F(Playing, APlainPasswordLoginIsRefusedAndItsSecretsStayOutOfTheLogs) {
    startProxy();
    BrowserAnswer answer = post("/login.php", "loginname=Bob&password=hunter2&response=a1b2c3");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body,
              "Non-secure login rejected. Non-secure login sends your password in cleartext and is a really "
              "bad idea, especially for proxy connections. Enable javascript to use KoL's safer hash-based "
              "login system!");
    // A missing field is treated like a filled one; only a field that is present and empty passes.
    EXPECT_EQ(post("/login.php", "loginname=Bob&response=a1b2c3").body, answer.body);  // no password field
    for (const auto& seen : game.requests())
        EXPECT_FALSE(seen.request.method == "POST" && seen.request.target.path == "/login.php");
    // The program is stopped before its logs are read, so that lines still waiting to be written
    // are on disk.
    program->sendSignal(SIGTERM);
    // 130 is 128 + 2, the status for an interruption. Had SIGTERM simply killed the program,
    // waitForExit would give 128 + 15 = 143.
    ASSERT_EQ(program->waitForExit(), 130);
    for (const char* log : {"debug-log.txt", "files-downloaded.txt", "timing-log.txt"}) {
        std::string text = readFileBytes(path(log));
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << log;
        EXPECT_EQ(text.find("a1b2c3"), std::string::npos) << log;
    }
    // The masked field proves that the login was logged at all; without it, the searches above
    // would also pass on empty logs.
    EXPECT_NE(readFileBytes(path("files-downloaded.txt")).find("(\"password\",\"***\")"), std::string::npos);
}

TEST_F(Playing, ALoginOverAnotherCharactersSessionRegistersTheNewCharacter) {
    startProxy();
    ASSERT_EQ(logIn("Bob").status, 302);
    ASSERT_EQ(get("/town.php", {{"Cookie", bobCookie}}).status, 200);
    // The browser still sends Bob's cookie here, while the game answers with Alice's. The row must
    // be found under the hash of the new session and carry her name.
    ASSERT_EQ(logIn("Alice", {{"Cookie", bobCookie}}).status, 302);
    EXPECT_TRUE(program->waitForConsole("Logging in as Alice (ascension 4)\n")) << console();
    auto rows = query("state/sessions.sqlite3", "SELECT charactername FROM sessions WHERE sessionid = '" +
                                                    md5Hex("standinalice") + "';");
    EXPECT_EQ(rows, (std::vector<SqlRow>{{"Alice"}}));
}

TEST_F(Playing, AFailedLoginKeepsTheLoggedInCharactersStateWhereItBelongs) {
    startProxy();
    ASSERT_EQ(logIn("Bob").status, 302);
    // Replaced only after Bob's login, which needs the kingdom's own handler.
    game.on("/login.php", page(StandInKingdom::loginPage()));  // the game turns Alice away
    BrowserAnswer refused = logIn("Alice", {{"Cookie", bobCookie}});
    EXPECT_EQ(refused.status, 200);
    EXPECT_TRUE(program->waitForConsole("Error: No cookie from logging in!")) << console();
    program->sendSignal(SIGTERM);
    ASSERT_EQ(program->waitForExit(), 130);
    EXPECT_TRUE(hasStateFile("character-Bob.state.sqlite3"));
    EXPECT_FALSE(hasStateFile("character-Alice.state.sqlite3"));
}

TEST_F(Playing, TheTypedLoginNameOpensNoDatabaseOfItsOwn) {
    startProxy();
    // Typed in lower case, while the game reports the character as "Bob". The state file must
    // follow the game's spelling, and on a case-sensitive file system the two names are different
    // files.
    ASSERT_EQ(logIn("bob").status, 302);
    EXPECT_TRUE(program->waitForConsole("Logging in as Bob (ascension 12)\n")) << console();
    ASSERT_EQ(get("/town.php", {{"Cookie", bobCookie}}).status, 200);
    program->sendSignal(SIGTERM);
    ASSERT_EQ(program->waitForExit(), 130);
    EXPECT_TRUE(hasStateFile("character-Bob.state.sqlite3"));
    EXPECT_FALSE(hasStateFile("character-bob.state.sqlite3"));
}

TEST_F(Playing, TheAfterlifeLeavesTheSessionStateFileEmpty) {
    startProxy();
    ASSERT_EQ(logIn("Bob").status, 302);
    const std::string sessionFile = "session-" + md5Hex("standinbob") + ".state";
    // Makes sure there is something to empty; otherwise the last check could pass without the
    // afterlife page having done anything.
    ASSERT_NE(readFileBytes(folder / ("state/" + sessionFile)).find("\"character\""), std::string::npos);
    BrowserAnswer afterlife = get("/afterlife.php", {{"Cookie", bobCookie}});
    EXPECT_NE(afterlife.body.find("You have reached the afterlife."), std::string::npos);
    // Read straight after the answer, so the file must have been emptied before the page was sent.
    // It stays in place, holding an empty map.
    EXPECT_EQ(readFileBytes(folder / ("state/" + sessionFile)), "fromList []\r\n");
}

TEST_F(Playing, ALogoutStoresTheSettingsCopyAndKeepsTheActionBarsOtherMembers) {
    // The 23-digit number and 1.50 would change if they were read as numbers and written back, so
    // the comparison below shows that the other members are kept as text.
    kingdom->setActionBar("Bob", "{\"a\":12345678901234567890123,\"b\":[1.50,\"x\"],\"quillgate state\":{}}");
    startProxy();
    ASSERT_EQ(logIn("Bob").status, 302);
    ASSERT_EQ(get("/logout.php", {{"Cookie", bobCookie}}).status, 200);
    std::string stored = kingdom->actionBar("Bob");
    EXPECT_TRUE(stored.starts_with("{\"a\":12345678901234567890123,\"b\":[1.50,\"x\"],\"quillgate state\":{"))
        << stored;
    EXPECT_NE(stored.find("\"character\":{"), std::string::npos) << stored;
    // The reported count is the length of the whole action bar text, not just of the settings
    // member.
    EXPECT_TRUE(
        program->waitForConsole("stored settings on server (" + std::to_string(stored.size()) + " bytes.)"))
        << console();
}

TEST_F(Playing, ALogoutWhoseSettingsCopyCannotBeStoredIsNotForwarded) {
    startProxy();
    ASSERT_EQ(logIn("Bob").status, 302);
    game.on("/actionbar.php", page("<html>no bar today</html>"));
    BrowserAnswer answer = get("/logout.php", {{"Cookie", bobCookie}});
    EXPECT_EQ(answer.status, 500);
    EXPECT_TRUE(answer.body.starts_with("Error:\n\n")) << answer.body;
    // The copy has to be stored before the game hears of the logout, so a failure there must stop
    // the request.
    for (const auto& seen : game.requests()) EXPECT_NE(seen.request.target.path, "/logout.php");
}

TEST_F(Playing, AStopLetsThePendingPageLogsDatabaseRowsAndLogLinesFinish) {
    game.on("/inventory.php", page("<html><body>A pocket of lint.</body></html>"));
    // The handler keeps a reference to this gate. It stays valid because gates is a std::list,
    // whose elements do not move when others are added.
    Gate& gate = newGate();
    auto inventorySeen = [this] {
        for (const auto& seen : game.requests())
            if (seen.request.target.path == "/inventory.php") return true;
        return false;
    };
    // The status after the inventory page is held back, and so is its page-load log.
    game.on("/api.php", [this, &gate, inventorySeen](const SeenRequest& seen) {
        // Status requests made before the inventory page, such as those of the login, pass freely;
        // otherwise the login itself would hang here.
        if (inventorySeen()) gate.wait();
        return kingdom->apiAnswer(seen);
    });
    startProxy();
    ASSERT_EQ(logIn("Bob").status, 302);

    // Fetched on another thread, because a page that waited for its log would never arrive while
    // the gate is shut.
    auto inventory = std::async(std::launch::async, [&] {
        return get("/inventory.php", {{"Cookie", bobCookie}});
    });
    if (inventory.wait_for(20s) != std::future_status::ready) {
        // Opened before FAIL returns: the destructor of a future from std::async waits for its
        // task, which could itself be waiting on the gate.
        gate.open();
        FAIL() << "the page waited for its log\n" << console();
    }
    EXPECT_NE(inventory.get().body.find("A pocket of lint."), std::string::npos) << console();
    // The signal goes out while the gate is still shut, so the stop begins with the page's log
    // pending.
    program->sendSignal(SIGTERM);
    gate.open();
    EXPECT_EQ(program->waitForExit(), 130);

    EXPECT_NE(readFileBytes(path("logs/detailed/Bob-12-detailed.txt")).find("A pocket of lint."),
              std::string::npos)
        << console();
    auto rows = query("logs/raw/Bob-12.ascension-log.sqlite3",
                      "SELECT requestedurl FROM pageloads WHERE pagetext LIKE '%pocket of lint%';");
    // Exactly one row: the pending page is neither lost nor stored twice.
    EXPECT_EQ(rows, (std::vector<SqlRow>{{"/inventory.php"}}));
    EXPECT_NE(readFileBytes(path("debug-log.txt")).find("log turn data: " + game.address() + "inventory.php"),
              std::string::npos);
}

}  // namespace
}  // namespace qg::test
