// One run of a script file: results, failures with their console lines, the
// inputs, the log line, and what a script cannot do to the host.
#include <gtest/gtest.h>

#include "base/failure.h"
#include "script_fixture.h"
#include "support/console_capture.h"

namespace qg::test {
namespace {

using Values = ScriptValues;

class ScriptRunTest : public ScriptTest {};

TEST_F(ScriptRunTest, TheChunksValuesAreItsResultsAsTexts) {
    EXPECT_EQ(values("process", "return \"a\", 5, nil, {}, true, 2.5, print"),
              (Values{"a", "5", std::nullopt, std::nullopt, std::nullopt, "2.5", std::nullopt}));
    EXPECT_EQ(values("process", "local x = 1"), Values{});
    EXPECT_EQ(values("process", "return 'a\\0b'"), (Values{std::string("a\0b", 3)}));
}

TEST_F(ScriptRunTest, ASyntaxErrorIsALoadFailureWithoutTraceback) {
    ConsoleCapture console;
    ScriptFailure failed = failure("process", "return (");
    std::string shown = console.text();
    std::string path = settings_.scriptsFolder + "/test.lua";
    const std::string message = "[string \"return (\"]:1: unexpected symbol near '<eof>'";
    EXPECT_EQ(failed.message, "error 3 loading code (" + path + "):\n" + message);
    EXPECT_EQ(failed.traceback, "");
    EXPECT_EQ(shown, "luaload error!\nluaload error, top = 2\nluaload error: " + message + "\n");
}

TEST_F(ScriptRunTest, ARunTimeErrorCarriesItsMessageAndTraceback) {
    ConsoleCapture console;
    ScriptFailure failed = failure("process", "local function f() error('x') end\nf()");
    std::string shown = console.text();
    std::string path = settings_.scriptsFolder + "/test.lua";
    EXPECT_TRUE(failed.message.starts_with("error running code (" + path + "):\n[string ")) << failed.message;
    EXPECT_TRUE(failed.message.ends_with(":1: x")) << failed.message;
    // It begins at the frame that raised the error, whatever the script did to the debug library.
    EXPECT_TRUE(failed.traceback.starts_with("\nstack traceback:\n\t[C]: in function 'error'\n"))
        << failed.traceback;
    EXPECT_TRUE(contains(failed.traceback, "in function 'f'")) << failed.traceback;
    EXPECT_TRUE(shown.starts_with("lua error!\nlua error, top = 2\nlua error: [string ")) << shown;
    EXPECT_TRUE(contains(shown, ":1: x\ntraceback: \nstack traceback:\n")) << shown;
    ScriptFailure withoutDebug =
        failure("process", "local function f() error('x') end\ndebug.traceback = nil debug = nil f()");
    EXPECT_EQ(withoutDebug.traceback, failed.traceback);
}

TEST_F(ScriptRunTest, ErrorValuesWithoutTextAreNamedByTheirType) {
    ConsoleCapture console;
    std::string table = failure("process", "error({1})").message;
    std::string none = failure("process", "error()").message;
    std::string printable = failure("process", "error(setmetatable({}, {__tostring = error}))").message;
    std::string shown = console.text();
    EXPECT_TRUE(table.ends_with(":\n(error object is a table value)")) << table;
    EXPECT_TRUE(none.ends_with(":\n(error object is a nil value)")) << none;
    EXPECT_TRUE(printable.ends_with(":\n(error object is a table value)")) << printable;
    EXPECT_TRUE(contains(shown, "lua error: (error object is a nil value)\n")) << shown;
}

TEST_F(ScriptRunTest, AFailingErrorHandlerStillGivesAFailurePair) {
    // The handler's store of the traceback fails; Lua then reports an error in error handling.
    ConsoleCapture console;
    ScriptFailure failed = failure("process",
                                   "setmetatable(_G, {__newindex = function() error('no') end,"
                                   " __index = function() error('no') end}) error('x')");
    console.text();
    EXPECT_TRUE(failed.message.starts_with("error running code (")) << failed.message;
    EXPECT_EQ(failed.traceback, "");
}

TEST_F(ScriptRunTest, EndlessRecursionAndMisplacedYieldsAreErrors) {
    const char* sources[] = {
        "local function f() return 1 + f() end return f()",
        "local function f() return can_read_state() .. f() end return f()",
        "local t = setmetatable({}, {}) getmetatable(t).__index = function(t, k) return t[k .. 'x'] end "
        "return t.a",
        "coroutine.yield(1)",
    };
    ConsoleCapture console;
    std::vector<std::string> messages;
    for (const char* source : sources) messages.push_back(failure("process", source).message);
    console.text();
    EXPECT_TRUE(contains(messages[0], "stack overflow")) << messages[0];
    EXPECT_TRUE(contains(messages[1], "stack overflow")) << messages[1];
    EXPECT_TRUE(contains(messages[2], "stack overflow")) << messages[2];
    EXPECT_TRUE(contains(messages[3], "attempt to yield across metamethod/C-call boundary")) << messages[3];
}

TEST_F(ScriptRunTest, InputsAreGlobalStringsAndHideHostFunctionsOfTheirName) {
    EXPECT_EQ(values("process", "return text, type(path), get_state, type(quillgate_debug_print)",
                     {{"text", "page"},
                      {"path", "/p"},
                      {"get_state", "mine"},
                      {"text", "later"},
                      {"quillgate_debug_print", "hidden"}}),
              (Values{"later", "string", "mine", "userdata"}));
}

TEST_F(ScriptRunTest, EveryRunStartsFromAFreshState) {
    EXPECT_EQ(values("process", "leftover = 1 return 'x'"), Values{"x"});
    EXPECT_EQ(values("process", "return leftover"), Values{std::nullopt});
    // The file is read anew on every run.
    EXPECT_EQ(values("process", "return 'changed'"), Values{"changed"});
}

TEST_F(ScriptRunTest, TheRunsLogLineNamesTheScriptAndItsInputs) {
    values("printer", "return 1",
           {{"path", "/main.php"}, {"params", "[]"}, {"text", std::string(5120, 'x')}});
    values("intercept", "return 1", {{"params", "[(\"a\",\"1\")]"}});
    std::string path = settings_.scriptsFolder + "/test.lua";
    EXPECT_EQ(luaLog(),
              (std::vector<std::string>{
                  "run_lua_code:" + path + " [Just \"/main.php\", param length 2, text length 5120]",
                  "run_lua_code:" + path + " [Nothing, param length 11, no text]",
              }));
}

TEST_F(ScriptRunTest, AMissingScriptOrAnUnknownKindIsRaised) {
    EXPECT_THROW(run_lua_code("process", settings_.scriptsFolder + "/absent.lua", ref_, {}, settings_),
                 Failure);
    try {
        run("Process", "return 1");
        ADD_FAILURE() << "an unknown kind ran";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), "unknown script kind \"Process\"");
    }
}

TEST_F(ScriptRunTest, AScriptThatMisusesHostFunctionValuesGetsLuaErrors) {
    // __call and __gc taken from a host function and used by hand on other values.
    EXPECT_EQ(values("process",
                     "local mt = getmetatable(can_read_state) "
                     "local a, e1 = pcall(mt.__call, {}, 1) "
                     "local b, e2 = pcall(mt.__call, io.stdout) "
                     "mt.__gc(io.stdout) mt.__gc({}) "
                     "local f = can_read_state mt.__gc(f) mt.__gc(f) "
                     "local c, e3 = pcall(f) "
                     "return tostring(a or b or c), e1, e3"),
              (Values{"false", "a host function's __call needs that host function as its first argument",
                      "this host function has been released"}));
}

TEST_F(ScriptRunTest, FinalizersThatCallHostFunctionsWhileTheStateClosesAreSafe) {
    loadState();
    EXPECT_EQ(values("process",
                     "local p = newproxy(true) "
                     "getmetatable(p).__gc = function() set_state('day', 'closed', 'yes') "
                     "  get_state() end "
                     "keep = p return 'x'"),
              Values{"x"});
    EXPECT_EQ(state().day.at("closed"), "yes");
}

TEST_F(ScriptRunTest, HostFunctionsCalledFromCoroutinesWorkAndFailCleanly) {
    loadState();
    state().day = {{"a", "1"}};
    EXPECT_EQ(values("process",
                     "local co = coroutine.wrap(function(x) coroutine.yield(get_state('day', x)) "
                     "  return select(2, pcall(make_href, 5)) end) "
                     "local first = co('a') return first, co()"),
              (Values{"1", "user error (make_href error: unknown url 5)"}));
    EXPECT_EQ(values("process", "return coroutine.resume(coroutine.create(function() get_state() end))"),
              (Values{std::nullopt, "bad argument #1 to '?' (string expected, got no value)"}));
}

}  // namespace
}  // namespace qg::test
