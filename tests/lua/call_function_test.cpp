/*
 * Checks calls from the host into Lua by dotted path, with host values as arguments and a typed
 * result. Lua errors and unsuitable results come back as Failure exceptions. Nearly every test
 * also looks at the stack height, because a call should leave the stack as it found it, except
 * when the error value has no text.
 */
#include "lua/call_function.h"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "lua_fixture.h"

namespace qg::lua {
namespace {

using testing::LuaTest;
using CallFunctionTest = LuaTest;

// The Failure's text, or "no failure".
template <class F>
std::string failureOf(F call) {
    try {
        call();
    } catch (const Failure& e) {
        return e.what();
    }
    return "no failure";
}

TEST_F(CallFunctionTest, CallsTheFunctionAtADottedPathWithHostArguments) {
    run("greet = {say = function(name, times, loud) "
        "return string.rep(name, times) .. (loud and '!' or '.') end}");
    // Two copies of "ab" and the true flag give "abab!", which shows that the arguments arrive in
    // order and with their types.
    EXPECT_EQ(callfunction<std::string>(L, "greet.say", std::string("ab"), 2, true), "abab!");
    EXPECT_EQ(callfunction<int>(L, "math.max", 3, 9, 4), 9);
    EXPECT_EQ(gettop(L), 0);
}

TEST_F(CallFunctionTest, ANumberResultIsAcceptedAsText) {
    EXPECT_EQ(callfunction<std::string>(L, "math.abs", -42), "42");
}

TEST_F(CallFunctionTest, AResultOfTheWrongTypeFailsAndLeavesNothing) {
    run("nothing = function() end; atable = function() return {} end");
    // A function that returns nothing counts as returning nil. The unsuitable result is removed
    // before the exception leaves, as the height check below shows.
    EXPECT_EQ(failureOf([&] { callfunction<std::string>(L, "nothing"); }),
              "Incorrect result type (string expected, got nil)");
    EXPECT_EQ(failureOf([&] { callfunction<std::string>(L, "atable"); }),
              "Incorrect result type (string expected, got table)");
    EXPECT_EQ(gettop(L), 0);
}

TEST_F(CallFunctionTest, ALuaErrorBecomesAFailureWithLuasMessage) {
    run("raise = function(x) error('bad ' .. x, 0) end");
    EXPECT_EQ(failureOf([&] { callprocedure(L, "raise", std::string("thing")); }), "bad thing");
    EXPECT_EQ(gettop(L), 0);
}

TEST_F(CallFunctionTest, AMissingFunctionOrPathFailsInsideTheProtectedCall) {
    // Both lookups produce Lua's own error texts, so the path is resolved under the same
    // protection as the call.
    EXPECT_NE(failureOf([&] { callprocedure(L, "nowhere"); }).find("attempt to call a nil value"),
              std::string::npos);
    EXPECT_NE(failureOf([&] { callprocedure(L, "nowhere.deeper"); }).find("attempt to index"),
              std::string::npos);
    EXPECT_EQ(gettop(L), 0);
    EXPECT_THROW(callprocedure(L, "."), Failure);
    EXPECT_EQ(gettop(L), 0);
}

TEST_F(CallFunctionTest, AnErrorValueWithoutTextStaysOnTop) {
    run("raisetable = function() error({code = 7}) end; raisenil = function() error(nil) end");
    EXPECT_EQ(failureOf([&] { callprocedure(L, "raisetable"); }), "(error object is a table value)");
    // A table has no message to copy into the exception, so it stays on the stack where the caller
    // can examine it. The caller then has to remove it.
    ASSERT_EQ(gettop(L), 1);
    getfield(L, 1, "code");
    EXPECT_EQ(tointeger(L, -1), 7);
    settop(L, 0);
    EXPECT_EQ(failureOf([&] { callprocedure(L, "raisenil"); }), "(error object is a nil value)");
    EXPECT_TRUE(isnil(L, -1));
}

}  // namespace
}  // namespace qg::lua
