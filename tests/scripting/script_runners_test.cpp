// The five runners: the script file and kind of each, the inputs they build,
// and their rules for the values a script returns.
#include "scripting/script_runners.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/failure.h"
#include "script_fixture.h"
#include "support/console_capture.h"

namespace qg::test {
namespace {

class ScriptRunnersTest : public ScriptTest {
  protected:
    const Uri requestUri = uriFromString("/inventory.php?which=2");
    const Uri pageUri = uriFromString("/main.php");
    const FormParams params{{"a", "1"}};
};

using PageRunner = ScriptResult<std::string> (*)(const RefType&, const Uri&, const Uri&, const std::string&,
                                                 const FormParams&, const ScriptSettings&);

// Defines shown(): the seven inputs that a runner may pass, joined by "|".
const std::string showInputs =
    "local function shown() local t = {} "
    "  for _, name in ipairs{'path', 'query', 'params', 'requestpath', 'requestquery', 'text', "
    "'request_type'} do "
    "    t[#t + 1] = tostring(_G[name]) end "
    "  return table.concat(t, '|') end ";

TEST_F(ScriptRunnersTest, EachPageRunnerRunsItsOwnFileWithTheSixInputs) {
    struct Case {
        PageRunner runner;
        const char* file;
    };
    const Case cases[] = {{runProcessScript, "process-page.lua"},
                          {runPrinterScript, "printer.lua"},
                          {runChatScript, "chat.lua"},
                          {runAutomateScript, "automate.lua"}};
    for (const Case& c : cases) {
        writeScript(c.file, showInputs + "return shown()");
        EXPECT_EQ(std::get<std::string>(c.runner(ref_, requestUri, pageUri, "page", params, settings_)),
                  "/main.php||[(\"a\",\"1\")]|/inventory.php|?which=2|page|nil")
            << c.file;
    }
}

TEST_F(ScriptRunnersTest, EachRunnerGetsTheHostFunctionsOfItsKind) {
    // One function that only that kind has, and one that it lacks.
    writeScript("process-page.lua", "return type(set_state) .. type(get_character_name)");
    writeScript("printer.lua", "return type(reset_fight_state) .. type(set_state)");
    writeScript("chat.lua", "return type(get_chat_state) .. type(get_state)");
    writeScript("automate.lua", "return type(submit_page) .. type(reset_fight_state)");
    writeScript("intercept.lua", "return type(submit_page) .. type(get_chat_state), ''");
    const std::string expected = "userdatanil";
    EXPECT_EQ(std::get<std::string>(runProcessScript(ref_, requestUri, pageUri, "", {}, settings_)),
              expected);
    EXPECT_EQ(std::get<std::string>(runPrinterScript(ref_, requestUri, pageUri, "", {}, settings_)),
              expected);
    EXPECT_EQ(std::get<std::string>(runChatScript(ref_, requestUri, pageUri, "", {}, settings_)), expected);
    EXPECT_EQ(std::get<std::string>(runAutomateScript(ref_, requestUri, pageUri, "", {}, settings_)),
              expected);
    EXPECT_EQ(std::get<InterceptedPage>(runInterceptScript(ref_, requestUri, {}, "GET", settings_)).text,
              expected);
}

TEST_F(ScriptRunnersTest, APageRunnerWantsExactlyOneText) {
    struct Case {
        const char* source;
        std::optional<std::string> page;
        const char* listed;
    };
    const Case cases[] = {
        {"return text", "the page", nullptr},
        {"return 42", "42", nullptr},
        {"", std::nullopt, "[]"},
        {"return nil", std::nullopt, "[Nothing]"},
        {"return {}", std::nullopt, "[Nothing]"},
        {"return 'a', 'b'", std::nullopt, "[Just \"a\",Just \"b\"]"},
    };
    for (const Case& c : cases) {
        writeScript("printer.lua", c.source);
        auto result = runPrinterScript(ref_, requestUri, pageUri, "the page", {}, settings_);
        if (c.page) {
            EXPECT_EQ(std::get<std::string>(result), *c.page) << c.source;
        } else {
            const auto& failed = std::get<ScriptFailure>(result);
            EXPECT_EQ(failed.message, std::string("Lua printer call error, return values = ") + c.listed);
            EXPECT_EQ(failed.traceback, "");
        }
    }
}

TEST_F(ScriptRunnersTest, EachPageRunnerNamesItselfInItsFailureMessage) {
    struct Case {
        PageRunner runner;
        const char* file;
        const char* name;
    };
    const Case cases[] = {{runProcessScript, "process-page.lua", "process"},
                          {runPrinterScript, "printer.lua", "printer"},
                          {runChatScript, "chat.lua", "chat"},
                          {runAutomateScript, "automate.lua", "automate"}};
    for (const Case& c : cases) {
        writeScript(c.file, "return 'a', 'b'");
        EXPECT_EQ(std::get<ScriptFailure>(c.runner(ref_, requestUri, pageUri, "", {}, settings_)).message,
                  std::string("Lua ") + c.name + " call error, return values = [Just \"a\",Just \"b\"]");
    }
}

TEST_F(ScriptRunnersTest, EmptyParametersReachTheScriptAsAnEmptyList) {
    writeScript("process-page.lua", "return params");
    writeScript("intercept.lua", "return params, ''");
    EXPECT_EQ(std::get<std::string>(runProcessScript(ref_, requestUri, pageUri, "", {}, settings_)), "[]");
    EXPECT_EQ(std::get<InterceptedPage>(runInterceptScript(ref_, requestUri, {}, "GET", settings_)).text,
              "[]");
}

TEST_F(ScriptRunnersTest, TheInterceptRunnerHasItsOwnInputsAndWantsTwoTexts) {
    writeScript("intercept.lua", showInputs + "return shown(), '/main.php?x=1'");
    auto page = std::get<InterceptedPage>(
        runInterceptScript(ref_, uriFromString("/fight.php"), params, "POST", settings_));
    EXPECT_EQ(page.text, "nil|nil|[(\"a\",\"1\")]|/fight.php||nil|POST");
    EXPECT_EQ(page.uriText, "/main.php?x=1");

    writeScript("intercept.lua", "return 'x'");
    EXPECT_EQ(std::get<ScriptFailure>(runInterceptScript(ref_, requestUri, {}, "GET", settings_)).message,
              "Lua intercept call error, return values = [Just \"x\"]");
    writeScript("intercept.lua", "return 'x', nil");
    EXPECT_EQ(std::get<ScriptFailure>(runInterceptScript(ref_, requestUri, {}, "GET", settings_)).message,
              "Lua intercept call error, return values = [Just \"x\",Nothing]");
}

TEST_F(ScriptRunnersTest, ScriptFailuresPassThroughAndAMissingScriptIsRaised) {
    writeScript("process-page.lua", "error('broken', 0)");
    ConsoleCapture console;
    auto failed = std::get<ScriptFailure>(runProcessScript(ref_, requestUri, pageUri, "", {}, settings_));
    console.text();
    EXPECT_EQ(failed.message,
              "error running code (" + settings_.scriptsFolder + "/process-page.lua):\nbroken");
    EXPECT_THROW(runAutomateScript(ref_, requestUri, pageUri, "", {}, settings_), Failure);
}

TEST_F(ScriptRunnersTest, TheExampleInterceptScriptPassesFormsOnByteForByte) {
    const char* source = std::getenv("QUILLGATE_TEST_SOURCE");
    ASSERT_NE(source, nullptr);
    std::ifstream example(std::string(source) + "/examples/scripts/intercept.lua", std::ios::binary);
    writeScript("intercept.lua", std::string(std::istreambuf_iterator<char>(example), {}));
    setPage("/fight.php", "fought");
    const FormParams form{{"action", std::string("\x01"
                                                 "2&b=\x0eH\xe9",
                                                 8)},
                          {"pwd", "a#b"},
                          {"x", ""}};

    auto posted = std::get<InterceptedPage>(
        runInterceptScript(ref_, uriFromString("/fight.php"), form, "POST", settings_));
    auto got = std::get<InterceptedPage>(
        runInterceptScript(ref_, uriFromString("/fight.php"), form, "GET", settings_));
    EXPECT_EQ(posted.text, "fought");
    EXPECT_EQ(got.uriText, "/fight.php?action=%012%26b%3D%0EH%E9&pwd=a%23b&x=");
    EXPECT_EQ(forms_, (std::vector<OptionalForm>{form, std::nullopt}));
    EXPECT_EQ(asked_,
              (std::vector<std::string>{"processPage /fight.php",
                                        "processPage /fight.php?action=%012%26b%3D%0EH%E9&pwd=a%23b&x="}));
}

}  // namespace
}  // namespace qg::test
