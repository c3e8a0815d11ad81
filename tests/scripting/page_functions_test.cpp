// submit_page and make_href: the address each builds, what is fetched, and
// every way a call is refused before anything is fetched.
#include "scripting/page_functions.h"

#include <gtest/gtest.h>

#include "script_fixture.h"
#include "support/console_capture.h"

namespace qg::test {
namespace {

// Calls submit_page and make_href from automate scripts and checks three things: the returned
// texts, the requests recorded in asked_ and forms_, and the error messages. The fixture answers
// from pages set beforehand, so a fetched path needs a setPage call first. Refused calls are
// recognised by an empty asked_. The last test calls pageAddress directly to compare its two ways
// of treating a hash.
class PageFunctionsTest : public ScriptTest {
  protected:
    // These two pages serve most tests. A test that needs another answer sets the path again,
    // which replaces the page.
    PageFunctionsTest() {
        setPage("/main.php", "main page");
        setPage("/p", "p page");
    }

    // The automate script's results, the console kept quiet.
    ScriptValues automate(const std::string& source) {
        ConsoleCapture console;
        ScriptValues got = values("automate", source);
        console.text();
        return got;
    }

    // The text of the error that the call raises, or "ran" when it returns.
    std::string errorOf(const std::string& call) {
        // The script yields 'ran' or the error value. An empty or nil result becomes "", so a
        // failed run shows up as a mismatch and not as a crash.
        ScriptValues got =
            automate("local ok, e = pcall(function() " + call + " end) return ok and 'ran' or e");
        return got.empty() || !got[0] ? "" : *got[0];
    }
};

TEST_F(PageFunctionsTest, SubmitPageFetchesThroughThePageStep) {
    setPage("/main.php", "main page", "/main.php?from=redirect");
    EXPECT_EQ(automate("return submit_page('GET', '/main.php')"),
              (ScriptValues{"main page", "/main.php?from=redirect"}));
    // An explicit nil as third argument counts as no parameters, so no "?" is added, unlike the
    // empty table in a later test.
    EXPECT_EQ(automate("return submit_page('GET', '/main.php', nil)"),
              (ScriptValues{"main page", "/main.php?from=redirect"}));
    EXPECT_EQ(asked_, (std::vector<std::string>{"processPage /main.php", "processPage /main.php"}));
    EXPECT_EQ(forms_, (std::vector<OptionalForm>{std::nullopt, std::nullopt}));
}

TEST_F(PageFunctionsTest, SubmitPageWritesItsScriptLogLines) {
    setPage("/p", "p page", "/p?pwd=abc");
    // The script receives the address with its real pwd value, while the log line for the same
    // address shows ***.
    EXPECT_EQ(automate("return select(2, submit_page('GET', '/p'))"), ScriptValues{"/p?pwd=abc"});
    std::vector<std::string> log = luaLog();
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
              (std::vector<std::string>{"> submit_page_func", "submit_page", "< submit_page_func /p?pwd=***",
                                        "runluafunction submit_page"}));
}

TEST_F(PageFunctionsTest, GetParametersGoIntoTheQueryAndPostParametersIntoTheForm) {
    automate(
        "submit_page('GET', '/p', {}) "
        "submit_page('GET', '/p', { {key='a[]', value='x y&z'}, {key='b', value='#?/:@!$()*,;=+%~'} }) "
        "submit_page('POST', '/p', {}) "
        "submit_page('POST', 'http://elsewhere.example/p#top', { {key='pwd', value='a#b'} })");
    // An empty table still counts as parameters: GET gains a bare "?" and POST carries an empty
    // form in place of none. In the value of b only #, =, + and % are encoded. The POST address is
    // cut down to its path, losing host and fragment, and form values stay as given.
    EXPECT_EQ(asked_, (std::vector<std::string>{"processPage /p?",
                                                "processPage /p?a%5B%5D=x+y%26z&b=%23?/:@!$()*,;%3D%2B%25~",
                                                "processPage /p", "processPage /p"}));
    EXPECT_EQ(forms_, (std::vector<OptionalForm>{std::nullopt, std::nullopt, FormParams{},
                                                 FormParams{{"pwd", "a#b"}}}));
}

TEST_F(PageFunctionsTest, AFailedPageStepComesBackAsPreformattedText) {
    setPage("/p", "page with its error box", std::nullopt, true);
    // The extra parentheses keep only the first result, the text, and drop the address.
    EXPECT_EQ(automate("return (submit_page('GET', '/p'))"),
              ScriptValues{"<pre>page with its error box</pre>"});
}

TEST_F(PageFunctionsTest, SubmitPageRefusesBadCallsBeforeFetching) {
    // Some rows pin the order of the checks: 'PUT' with 'main.php' reports the url, so the url is
    // judged before the method. A bare "?" already counts as a query and is refused. Table values
    // must be real strings; the number 1 is not converted.
    const std::pair<const char*, const char*> cases[] = {
        {"submit_page('GET')", "Not enough parameters to submit_page"},
        {"submit_page({}, '/p')", "Wrong parameters to submit_page"},
        {"submit_page('GET', '/p', 5)", "submit_page parameter 3 is not a table"},
        {"submit_page('get', '/p')", "submit_page error: unknown method \"get\", should be GET or POST"},
        {"submit_page('PUT', 'main.php')", "submit_page error: unknown url main.php"},
        {"submit_page('GET', '/p?x=1')", "submit_page error: unknown url /p?x=1"},
        {"submit_page('GET', '/p?')", "submit_page error: unknown url /p?"},
        {"submit_page('GET', '')", "submit_page error: unknown url "},
        {"submit_page('GET', 'a b')", "submit_page error: unknown url \"a b\""},
        {"submit_page('POST', '/p')", "submit_page error: parameters Nothing not recognized."},
        {"submit_page('POST', '/p', { {key='a', value=1} })",
         "Table keys/values are not strings: (TSTRING,TNUMBER)"},
    };
    for (const auto& [call, message] : cases)
        EXPECT_EQ(errorOf(call), "user error (" + std::string(message) + ")");
    EXPECT_TRUE(asked_.empty());
}

TEST_F(PageFunctionsTest, ARaisingParamsTableOrAFailingFetchIsAnErrorOfTheCall) {
    // Level 0 keeps Lua from adding a position, so the text must arrive as exactly "boom", without
    // the "user error" wrapping.
    EXPECT_EQ(
        errorOf("submit_page('GET', '/p', setmetatable({}, {__index = function() error('boom', 0) end}))"),
        "boom");
    EXPECT_EQ(errorOf("submit_page('GET', '/absent.php')"), "the stand-in game has no page /absent.php");
    // One entry only: the raising table stopped its call before any fetch, while the absent page
    // was asked for and then failed.
    EXPECT_EQ(asked_, std::vector<std::string>{"processPage /absent.php"});
}

TEST_F(PageFunctionsTest, MakeHrefWritesTheLinkWithoutFetching) {
    // Without parameters the address comes back whole, with host and fragment. With a table, even
    // an empty one, only the path is kept and the query added. A # in a value stays as it is here,
    // where submit_page writes %23.
    EXPECT_EQ(automate("return make_href('http://game.example/a.php#f'), "
                       "make_href('http://game.example/a.php#f', { {key='x', value='1'} }), "
                       "make_href('/p', {}), make_href('/p', nil), "
                       "make_href('/p', { {key='a', value='x#y?z'} })"),
              (ScriptValues{"http://game.example/a.php#f", "/a.php?x=1", "/p?", "/p", "/p?a=x#y?z"}));
    EXPECT_TRUE(asked_.empty());
}

TEST_F(PageFunctionsTest, MakeHrefRefusesBadCalls) {
    // The last row follows from keeping the hash: '#b#c' puts two into the address, and a URI
    // fragment cannot contain a second one.
    const std::pair<const char*, const char*> cases[] = {
        {"make_href()", "Not enough parameters to make_href"},
        {"make_href(true)", "Wrong parameters to make_href"},
        {"make_href('/p', 'a=1')", "make_href parameter 2 is not a table"},
        {"make_href('p.php')", "make_href error: unknown url p.php"},
        {"make_href('/p?a=1')", "make_href error: unknown url /p?a=1"},
        {"make_href('/p', { {key='a', value='#b#c'} })",
         "make_href error: uri \"/p?a=#b#c\" not recognized."},
    };
    for (const auto& [call, message] : cases)
        EXPECT_EQ(errorOf(call), "user error (" + std::string(message) + ")");
}

TEST_F(PageFunctionsTest, TheConsoleLineOfARefusedCallHasItsSecretsMasked) {
    ConsoleCapture console;
    values("automate", "pcall(submit_page, 'GET', '/p?pwd=abc&x=1')");
    EXPECT_EQ(console.text(), "lua error: user error (submit_page error: unknown url /p?pwd=***&x=1)\n");
}

TEST_F(PageFunctionsTest, TheQueryKeepsOrEncodesAHashAsAsked) {
    FormParams params{{"a b", "#[x]"}};
    EXPECT_EQ(pageAddress("/p", params, HashInQuery::keep), "/p?a+b=#%5Bx%5D");
    EXPECT_EQ(pageAddress("/p", params, HashInQuery::encode), "/p?a+b=%23%5Bx%5D");
    // Bytes outside ASCII and control bytes become two upper-case hex digits, and an empty value
    // still gets its "=".
    EXPECT_EQ(pageAddress("/p", {{"\xff\x01", ""}}, HashInQuery::keep), "/p?%FF%01=");
}

}  // namespace
}  // namespace qg::test
