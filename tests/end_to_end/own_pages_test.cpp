// The pages the program answers itself, and the scripts' roads around them.
#include "end_to_end/proxy_fixture.h"

namespace qg::test {
namespace {

// The kingdom is set up before a test body runs, so a test can still replace single pages or write
// scripts before it starts the program.
class OwnPages : public ProxyTest {
  protected:
    OwnPages() { playTheKingdom(); }

    // A failed assertion in here returns from this helper only: the failure is recorded, but the
    // calling test runs on.
    void startAndLogInAsBob() {
        startProxy();
        ASSERT_EQ(logInAsBob().status, 302);
    }
    std::string characterState() const { return readFileBytes(folder / "state/char-Bob.state"); }
};

TEST_F(OwnPages, TheSettingsCopyIsStoredAndLoadedOnlyWithTheFormPassword) {
    startAndLogInAsBob();
    // The three queries carry no password, a wrong one, and the right one without its first
    // character.
    for (const std::string& query : {std::string(), std::string("?pwd=wrong"), "?pwd=" + bobPwd.substr(1)}) {
        EXPECT_EQ(visit("/custom-store-settings" + query).body, "Invalid pwd field") << query;
        EXPECT_EQ(visit("/custom-load-settings" + query).body, "Invalid pwd field") << query;
    }
    // The bar is still an empty object, so none of the refused stores wrote to it, and the load
    // with the right password finds no copy.
    EXPECT_EQ(kingdom->actionBar("Bob"), "{}");
    EXPECT_EQ(visit("/custom-load-settings?pwd=" + bobPwd).body,
              "Error: No quillgate settings stored on server.");

    std::string stored = visit("/custom-store-settings?pwd=" + bobPwd).body;
    // The size reported is that of the whole bar as the game now holds it, not of the settings
    // copy alone.
    EXPECT_EQ(stored, "Stored " + std::to_string(kingdom->actionBar("Bob").size()) + " bytes.");
    EXPECT_TRUE(kingdom->actionBar("Bob").starts_with("{\"quillgate state\":{\"character\":"));
    std::string loaded = visit("/custom-load-settings?pwd=" + bobPwd).body;
    EXPECT_EQ(loaded, "Settings loaded: [\"account\",\"skills\",\"ascension flags\",\"day flags\"].");
}

TEST_F(OwnPages, TheSettingsCopyIsFetchedAndSentInTheStoresOwnForm) {
    startAndLogInAsBob();
    ASSERT_TRUE(visit("/custom-store-settings?pwd=" + bobPwd).body.starts_with("Stored "));
    const ActionBarRequest fetch{
        "GET", "/actionbar.php?action=fetch&for=quillgate+2.21b-testing-pellam-3+by+Ostrel&format=json", {}};
    // The form is compared as decoded pairs in their order, so the program's name has spaces here
    // where the fetch address has plus signs. The bar is read after the store, so it already holds
    // the copy that was sent.
    const ActionBarRequest update{"POST",
                                  "/actionbar.php",
                                  {{"action", "set"},
                                   {"for", "quillgate 2.21b-testing-pellam-3 by Ostrel"},
                                   {"format", "json"},
                                   {"bar", kingdom->actionBar("Bob")}}};
    // The login loads the copy; the store reads the bar, then sends it back with the copy.
    EXPECT_EQ(kingdom->actionBarRequests(), (std::vector<ActionBarRequest>{fetch, fetch, update}));
}

// The game's other members are handed back as they came and never read, whatever their numbers.
TEST_F(OwnPages, TheSettingsCopyGoesBothWaysBesideNumbersBeyondADoublesRange) {
    startAndLogInAsBob();
    // The number 1e400 is beyond the largest double, about 1.8e308, so reading it into a double
    // and writing it back would change it. The closing brace is left off so that the same text can
    // serve below as the start of the expected bar.
    const std::string others = "{\"big\":1e400,\"whichpage\":0";
    kingdom->setActionBar("Bob", others + "}");
    ASSERT_TRUE(visit("/custom-store-settings?pwd=" + bobPwd).body.starts_with("Stored "));
    std::string stored = kingdom->actionBar("Bob");
    // The copy is added behind the members already there, which keep their bytes and their order.
    EXPECT_TRUE(stored.starts_with(others + ",\"quillgate state\":{\"character\":")) << stored;
    // The first copy is the one loaded; a second after it is never read.
    stored.insert(stored.size() - 1, ",\"quillgate state\":[-1e400]");
    kingdom->setActionBar("Bob", stored);
    EXPECT_EQ(visit("/custom-load-settings?pwd=" + bobPwd).body,
              "Settings loaded: [\"account\",\"skills\",\"ascension flags\",\"day flags\"].");
}

TEST_F(OwnPages, TheSettingsAndAutomationPagesActOnlyWithTheFormPassword) {
    // The fetch of /marker.php is a trace: if a refused request ran this script, the game would
    // have seen that page asked for.
    writeScript("intercept.lua", "submit_page('GET', '/marker.php')\nreturn 'ran', '/town.php'\n");
    startAndLogInAsBob();
    // Everything that a change of the state needs except the password, so that a refusal can only
    // come from the password.
    const std::string setColour = "action=set+state&stateset=character&name=colour&value=teal";
    // A case without a form is sent as a GET, one with a form as a POST.
    struct Case {
        std::string target;
        std::optional<std::string> form;
    };
    const Case refused[] = {
        {"/custom-settings?" + setColour, {}},
        {"/custom-settings?pwd=&" + setColour, {}},
        {"/custom-settings?pwd=wrong&" + setColour, {}},
        {"/custom-settings?pwd=wrong", "pwd=" + bobPwd + "&" + setColour},  // the query's decides
        {"/quillgate-automation-script", {}},
        {"/quillgate-automation-script?pwd=" + bobPwd.substr(1), {}},
        {"/quillgate-automation-script", "pwd=wrong"},
        {"/quillgate-automation-script?pwd=wrong", "pwd=" + bobPwd},
    };
    for (const Case& c : refused) {
        BrowserAnswer answer = c.form ? post(c.target, *c.form, {{"Cookie", bobCookie}}) : visit(c.target);
        // A refusal is an ordinary page with status 200; only its text tells it from a success.
        EXPECT_EQ(answer.status, 200) << c.target;
        EXPECT_EQ(answer.body, "Invalid pwd field") << c.target;
    }
    EXPECT_EQ(characterState().find("colour"), std::string::npos) << characterState();
    for (const auto& seen : game.requests()) EXPECT_NE(seen.request.target.path, "/marker.php");
}

TEST_F(OwnPages, TheSettingsPageSetsAndRemovesOneStateEntry) {
    startAndLogInAsBob();
    // The value is left to each visit: teal sets the entry, and an empty value removes it instead
    // of storing an empty string.
    const std::string page =
        "/custom-settings?pwd=" + bobPwd + "&action=set+state&stateset=character&name=colour";
    BrowserAnswer drawn = visit(page + "&value=teal");
    EXPECT_EQ(drawn.status, 200);
    EXPECT_EQ(drawn.body, "Empty page.");
    EXPECT_NE(characterState().find("(\"colour\",\"teal\")"), std::string::npos) << characterState();
    visit(page + "&value=");
    EXPECT_EQ(characterState().find("colour"), std::string::npos) << characterState();
    // The password is right here, so the 500 comes from the action.
    EXPECT_EQ(visit("/custom-settings?pwd=" + bobPwd + "&action=wipe").status, 500);
}

TEST_F(OwnPages, WithoutAReadableStateAnOwnPageIsForwardedLikeAnyPage) {
    // Nobody logs in, so there is no state. The password x is wrong too, yet the answer is the
    // game's own page and not the password refusal.
    startProxy();
    const std::string refusal =
        "Error: Can't read state! Don't log in for the first time in a day while in a fight or choice "
        "noncombat, and don't log in while in valhalla!\n";
    for (const std::string path : {"/custom-settings", "/custom-logs", "/custom-load-settings",
                                   "/custom-store-settings", "/quillgate-automation-script"}) {
        // The console's length is taken before the request, so that the same refusal printed for
        // an earlier path cannot satisfy the wait.
        std::size_t shown = console().size();
        BrowserAnswer answer = get(path + "?pwd=x");
        EXPECT_NE(answer.body.find("Not found: " + path), std::string::npos) << answer.body;
        EXPECT_TRUE(program->waitForConsoleAfter(shown, refusal)) << path << "\n" << console();
    }
}

TEST_F(OwnPages, TheLogViewerListsTheLogsAndShowsOne) {
    startAndLogInAsBob();
    ASSERT_EQ(visit("/town.php").status, 200);
    // The list is asked for only once the log file holds the visited page, so the viewer has a log
    // to show.
    ASSERT_TRUE(waitForFileText("logs/detailed/Bob-12-detailed.txt", "town.php"));
    std::string list = visit("/custom-logs").body;
    EXPECT_NE(list.find("custom-logs?which=Bob-12"), std::string::npos) << list;
    std::string shown = visit("/custom-logs?which=Bob-12.txt").body;
    EXPECT_TRUE(shown.starts_with("<html><pre>")) << shown;
    // A name that climbs out of the folder shows no file; the answer is the same list as without a
    // name.
    EXPECT_EQ(visit("/custom-logs?which=../state/sessions").body, list);
}

TEST_F(OwnPages, TheAutomationPageRunsTheInterceptScriptUnlessAutomationIsOff) {
    // The script returns a text and an address, and the printer script gets them as text and path.
    // A GET thus gives "intercepted GET" with /town.php, printed as "/town.php: intercepted GET".
    writeScript("intercept.lua", "return 'intercepted ' .. request_type, '/town.php'\n");
    writeScript("printer.lua", "return path .. ': ' .. text\n");
    startAndLogInAsBob();
    EXPECT_EQ(visit("/quillgate-automation-script?pwd=" + bobPwd).body, "/town.php: intercepted GET");
    EXPECT_EQ(post("/quillgate-automation-script", "pwd=" + bobPwd, {{"Cookie", bobCookie}}).body,
              "/town.php: intercepted POST");
    // One value in place of two makes the call fail. The path then becomes /error, and the box
    // stands before a fixed text, since there is no page. The changed script counts at once,
    // without a restart.
    writeScript("intercept.lua", "return 'only one'\n");
    EXPECT_EQ(
        visit("/quillgate-automation-script?pwd=" + bobPwd).body,
        "/error: <pre style=\"color: red\">intercept.lua error: Lua intercept call error, return values = "
        "[Just \"only one\"]\n</pre>{ Quillgate automation script. }");
    // The setting is part of the character's state and holds from the next request on. The note
    // then comes without a path in front, so the printer script is not run for it either.
    visit("/custom-settings?pwd=" + bobPwd +
          "&action=set+state&stateset=character&name=run+automation+scripts&value=no");
    EXPECT_EQ(
        visit("/quillgate-automation-script?pwd=" + bobPwd).body,
        "Automation is currently disabled (scripts are not allowed to download pages). Go to the quillgate "
        "settings to change it.");
}

TEST_F(OwnPages, AFightPageWithoutStateIsShownWithARedBoxInPlaceOfItsPrinting) {
    // The browser asks for /adventure.php and ends at /fight.php through the redirect, so the box
    // depends on the page reached and not on the one asked for.
    game.on("/adventure.php", redirect("/fight.php"));
    game.on("/fight.php", page("<html><body>A monster!</body></html>"));
    writeScript("printer.lua", "return 'printed: ' .. text\n");
    startProxy();
    BrowserAnswer fight = get("/adventure.php");
    EXPECT_EQ(fight.body,
              "<pre style=\"color: red\">Error: quillgate can't read state!</pre>"
              "<html><body>A monster!</body></html>");
    // This request has no state either, but its page is not a fight, so the printer script runs. A
    // search from the end that is limited to position 0 matches only at the start.
    EXPECT_EQ(get("/town.php").body.rfind("printed: ", 0), 0u);
}

TEST_F(OwnPages, AFailingPrinterScriptLeavesTheProcessedPageWithItsBox) {
    writeScript("printer.lua", "error('no ink')\n");
    startProxy();
    BrowserAnswer answer = get("/town.php");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find(">printer.lua error: error running code (scripts/printer.lua):\n"),
              std::string::npos)
        << answer.body;
    EXPECT_NE(answer.body.find("no ink"), std::string::npos);
    EXPECT_NE(answer.body.find("The town square is quiet."), std::string::npos);
    // This failure is shown in the page only, unlike that of the automate script, which also
    // reaches the console.
    EXPECT_EQ(console().find("printer.lua error"), std::string::npos) << console();
}

TEST_F(OwnPages, TheAutomationRoadShowsItsScriptsFailuresInThePage) {
    writeScript("printer.lua", "return path .. ': ' .. text\n");
    startAndLogInAsBob();
    // The failing script is written after the login, so that it meets the town page and not the
    // login's own requests.
    writeScript("intercept.lua", "return 'only one'\n");
    std::string failed = visit("/town.php").body;
    EXPECT_TRUE(
        failed.starts_with("/error: <pre style=\"color: red\">intercept.lua error: Lua intercept call error, "
                           "return values = [Just \"only one\"]\n</pre>{No page loaded.}"))
        << failed;

    // Now the intercept script succeeds, and the address it returns, not the one visited, is the
    // path that the printer script sees. The automate script's failure puts a box before the text
    // and leaves the text itself whole.
    writeScript("intercept.lua", "return 'the page', '/fight.php'\n");
    writeScript("automate.lua", "error('no plan')\n");
    std::string automated = visit("/town.php").body;
    EXPECT_TRUE(automated.starts_with("/fight.php: <pre style=\"color: red\">automate.lua error: "))
        << automated;
    EXPECT_TRUE(automated.ends_with("the page")) << automated;
    EXPECT_TRUE(program->waitForConsole("automate.lua error: ")) << console();

    visit("/custom-settings?pwd=" + bobPwd +
          "&action=set+state&stateset=character&name=run+automation+scripts&value=no");
    BrowserAnswer plain = visit("/town.php");
    // With automation off the intercept script no longer replaces the page, so the game's own HTML
    // appears under the visited path.
    EXPECT_NE(plain.body.find("/town.php: <html>"), std::string::npos) << plain.body;
    EXPECT_EQ(plain.headers.size(), 3u);  // the page action's content type, then the answer's own two
}

TEST_F(OwnPages, AnInterceptAddressThatIsNotAUriFailsTheRequestWhereTheAutomateScriptWouldRun) {
    // If this script ran, its error would be printed on the console, so a console without it shows
    // that the script was not reached.
    writeScript("automate.lua", "error('ran')\n");
    startAndLogInAsBob();
    writeScript("intercept.lua", "return 'the page', 'not a uri'\n");
    BrowserAnswer failed = visit("/town.php");
    EXPECT_EQ(failed.status, 500);
    EXPECT_TRUE(failed.body.starts_with("Error:\n\n")) << failed.body;
    visit("/custom-logs");  // its line follows every line of the failed request
    ASSERT_TRUE(waitForFileText("debug-log.txt", "] proxy handler: /custom-logs"));
    std::string log = readFileBytes(path("debug-log.txt"));
    // The step is logged when it starts but not when it ends, which places the failure between the
    // two lines.
    EXPECT_NE(log.find("] run-automate: /town.php [[]]\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("ran-automate: "), std::string::npos) << log;
    EXPECT_EQ(console().find("automate.lua error: "), std::string::npos) << console();
}

TEST_F(OwnPages, AChatScriptThatFailsLeavesTheGamesTextAndOnlyTheMessagesPollRunsIt) {
    // Chat answers carry no headers of the program's own, whatever the script did.
    auto withoutOurHeaders = [](const BrowserAnswer& answer) {
        return !findHeaderNoCase(answer.headers, "Content-Type") &&
               !findHeaderNoCase(answer.headers, "Cache-Control");
    };
    // A script that returns nothing counts as failed: the browser gets the game's text, and the
    // console names the empty list of values.
    writeScript("chat.lua", "return\n");
    startProxy();
    BrowserAnswer poll = get("/newchatmessages.php?lasttime=0");
    EXPECT_EQ(poll.body, "{\"msgs\":[],\"last\":\"1\"}");
    EXPECT_TRUE(withoutOurHeaders(poll));
    EXPECT_TRUE(program->waitForConsole("chat error: Lua chat call error, return values = []\n"))
        << console();
    writeScript("chat.lua", "return 'rewritten'\n");
    BrowserAnswer rewritten = get("/newchatmessages.php");
    EXPECT_EQ(rewritten.body, "rewritten");
    EXPECT_TRUE(withoutOurHeaders(rewritten));
    // The script in place would still answer "rewritten", so the game's own output shows that
    // sending a message does not run it.
    BrowserAnswer sent = get("/submitnewchat.php?graf=hi");
    EXPECT_EQ(sent.body, "{\"output\":\"\"}");
    EXPECT_TRUE(withoutOurHeaders(sent));
}

}  // namespace
}  // namespace qg::test
