// What a script can do to the binding by accident or on purpose: every case ends
// in a Lua error (or a Failure on the host), never in a crash or a leak. The
// sanitizers watch for the rest.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/failure.h"
#include "lua/host_function.h"
#include "lua_fixture.h"

namespace qg::lua {
namespace {

using testing::LuaTest;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Gives each test a host function, shout, whose closure shares ownership of a counter. The use
// count is 2 while that closure exists and 1 once it has been destroyed. The metatable's __call
// and __gc are put into globals so that scripts can call them with the wrong arguments or at the
// wrong time.
class BadInputTest : public LuaTest {
  protected:
    BadInputTest() {
        registertypedfunction(L, "shout", [alive = alive](std::string text) { return text + "!"; });
        run("call = getmetatable(shout).__call; release = getmetatable(shout).__gc");
    }
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

TEST_F(BadInputTest, CallGateUsedByHandOnAnythingButAHostFunctionRaises) {
    const std::string notOurs = "a host function's __call needs that host function as its first argument";
    struct Case {
        const char* chunk;
        std::string message;
    };
    // Being a userdata is not enough to pass: the file handle and the proxy are userdata too. The
    // proxy's argument evaluates to true, so it gets a new metatable of its own. In the last case
    // the userdata is still a host function, but its closure is gone, hence the other message.
    const Case cases[] = {
        {"call()", notOurs},
        {"call({}, 'x')", notOurs},
        {"call(io.stdout, 'x')", notOurs},
        {"call(newproxy(getmetatable(shout) ~= nil), 'x')", notOurs},
        {"local f = shout; release(f); call(f, 'x')", "this host function has been released"},
    };
    for (const Case& c : cases) EXPECT_EQ(runError(c.chunk), c.message) << c.chunk;
}

TEST_F(BadInputTest, ReleaseByHandTouchesOnlyLiveHostFunctionsAndOnlyOnce) {
    // Unlike call, release ignores foreign values and a missing argument without raising.
    run("release(io.stdout); release({}); release(); release(newproxy(true))");
    run("io.stdout:write('')");  // the file handle is unharmed
    EXPECT_EQ(alive.use_count(), 2);
    // The first release destroys the closure and the second finds nothing left to do. The userdata
    // stays reachable under its global name, so a later call must be refused.
    run("release(shout); release(shout)");
    EXPECT_EQ(alive.use_count(), 1);
    EXPECT_EQ(runError("shout('x')"), "this host function has been released");
    // Closing the state (the fixture's) runs release once more on the dead userdata.
}

TEST_F(BadInputTest, AForeignUserdataGivenTheHostFunctionMetatableIsStillForeign) {
    // The debug library can attach the shared metatable to a foreign userdata, so having that
    // metatable does not prove that a value is a host function.
    run("debug.setmetatable(io.stdout, getmetatable(shout))");
    EXPECT_EQ(runError("io.stdout('x')"),
              "a host function's __call needs that host function as its first argument");
    run("release(io.stdout)");
    // Shows that the attempts on the foreign userdata left the real host function working.
    run("return shout('x')");
    EXPECT_EQ(tostring(L, -1), "x!");
}

TEST(BadInput, ClosingTheStateReleasesHostFunctionsWhoseFinalizerWasRemoved) {
    auto alive = std::make_shared<int>(0);
    {
        LuaState owner = newstate();
        openlibs(owner.get());
        registertypedfunction(owner.get(), "f", [alive] { return *alive; });
        // With __gc removed first, the collector frees the userdata without running a finalizer.
        // The closure outlives it, as the count of 2 below shows, and closing the state is what
        // destroys it.
        ASSERT_EQ(loadstring(owner.get(), "getmetatable(f).__gc = nil; f = nil; collectgarbage()"), 0);
        ASSERT_EQ(call(owner.get(), 0, 0), 0);
        EXPECT_EQ(alive.use_count(), 2);
    }
    EXPECT_EQ(alive.use_count(), 1);
}

TEST_F(BadInputTest, ASpoiltRegistryStopsNewHostFunctionsWithoutLeakingThem) {
    // This closure captures the fixture pointer and not the counter, so it does not add to the use
    // count itself.
    pushrawfunction(L, [this](lua_State* state) {
        pushtypedfunction(state, [alive = alive] { return *alive; });
        return 1;
    });
    setglobal(L, "makeone");
    run("debug.getregistry().HostImportedFunction = 5 return pcall(makeone)");
    EXPECT_FALSE(toboolean(L, 1));
    EXPECT_TRUE(contains(tostring(L, 2), "the registry's HostImportedFunction is not a table"))
        << tostring(L, 2);
    // The fixture and shout hold the two shares. A third would mean that the closure built for the
    // failed function was left behind.
    EXPECT_EQ(alive.use_count(), 2);
}

TEST_F(BadInputTest, AHostFunctionReleasedWhileItRunsFinishesItsCall) {
    auto text = std::make_shared<std::string>("still here");
    pushrawfunction(L, [text](lua_State* state) {
        // The script removes the global, releases this very function and collects garbage while
        // the body is still running. The next line reads a capture, so the captures must last
        // until the call has ended.
        callprocedure(state, "drop");
        pushstring(state, *text);
        return 1;
    });
    setglobal(L, "selfish");
    run("function drop() local f = selfish; selfish = nil; release(f); collectgarbage() end "
        "return (function() local f = selfish; return f() end)()");
    EXPECT_EQ(tostring(L, -1), "still here");
    // The closure is destroyed once the interrupted release can take effect, leaving the test's
    // own share.
    EXPECT_EQ(text.use_count(), 1);
}

TEST_F(BadInputTest, HostFunctionsWorkInsideCoroutines) {
    pushrawfunction(L, [](lua_State* state) { return yield(state, gettop(state)); });
    setglobal(L, "pass");
    pushrawfunction(L, [](lua_State* state) {
        newtable(state);
        return -1;
    });
    setglobal(L, "raisetable");
    // The first resume yields "in!" and 2 from inside a host function. The second passes "back"
    // in, which becomes the result of pass. The coroutine then catches two errors, one with text
    // and one with a table, and the last resume shows an uncaught error ending its own coroutine.
    run("local co = coroutine.create(function(x) "
        "  local got = pass(shout(x), 2) "
        "  local ok, message = pcall(shout) "
        "  local _, raised = pcall(raisetable) "
        "  return got, ok, message, type(raised) "
        "end) "
        "local first = {coroutine.resume(co, 'in')} "
        "local last = {coroutine.resume(co, 'back')} "
        "return first[2], first[3], last[2], last[3], last[4], last[5], "
        "      coroutine.resume(coroutine.create(function() shout() end))");
    EXPECT_EQ(tostring(L, 1), "in!");
    EXPECT_EQ(tointeger(L, 2), 2);
    EXPECT_EQ(tostring(L, 3), "back");
    EXPECT_FALSE(toboolean(L, 4));
    EXPECT_EQ(tostring(L, 5), "bad argument #1 to '?' (string expected, got no value)");
    EXPECT_EQ(tostring(L, 6), "table");
    EXPECT_FALSE(toboolean(L, 7));
    EXPECT_EQ(tostring(L, 8), "bad argument #1 to '?' (string expected, got no value)");
}

TEST_F(BadInputTest, AMetamethodRaisingInsideAHostFunctionUnwindsItCleanly) {
    auto held = std::make_shared<int>(0);
    // Captured by reference, so the use count rises above 1 just while the body's local copy
    // exists.
    pushrawfunction(L, [&held](lua_State* state) {
        std::shared_ptr<int> local = held;  // released only if the unwinding runs destructors
        pushinteger(state, 1);
        gettable(state, 1);
        return 1;
    });
    setglobal(L, "firstentry");
    run("return pcall(firstentry, setmetatable({}, {__index = function() error('no entries', 0) end}))");
    EXPECT_FALSE(toboolean(L, 1));
    EXPECT_EQ(tostring(L, 2), "no entries");
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(BadInputTest, ErrorValuesWithoutTextPassThroughHostFunctions) {
    pushrawfunction(L, [](lua_State* state) {
        // Keeps the first argument alone on the stack, and the negative result then raises it. Nil
        // and the table reach the script's pcall as they are, without being turned into text.
        settop(state, 1);
        return -1;
    });
    setglobal(L, "raise");
    run("local a, b = pcall(raise, nil) local c, d = pcall(raise, {1}) return a, b, c, d[1]");
    EXPECT_FALSE(toboolean(L, 1));
    EXPECT_TRUE(isnil(L, 2));
    EXPECT_FALSE(toboolean(L, 3));
    EXPECT_EQ(tointeger(L, 4), 1);
}

TEST_F(BadInputTest, EndlessRecursionThroughAHostFunctionIsALuaError) {
    EXPECT_TRUE(
        contains(runError("local function r(n) shout(n) return r(n + 1) + 1 end r(1)"), "stack overflow"));
}

TEST_F(BadInputTest, EndlessRecursionBetweenHostAndLuaIsALuaError) {
    pushrawfunction(L, [](lua_State* state) {
        // Each round nests another native call inside the last. The overflow error has to travel
        // back through all those levels, becoming a host exception in callprocedure and a Lua
        // error again at the host function's edge.
        callprocedure(state, "again");
        return 0;
    });
    setglobal(L, "descend");
    run("function again() descend() end");
    EXPECT_TRUE(contains(runError("again()"), "stack overflow"));
}

TEST_F(BadInputTest, AHostFunctionAsAFinalizerOutsideEveryProtectedCallFailsOnTheHost) {
    // As a finalizer, shout receives the proxy and not a string, so it raises. The collection is
    // started from the host with no protected call around it, and the error surfaces as a Failure.
    // The state stays usable afterwards.
    run("local p = newproxy(true); getmetatable(p).__gc = shout; p = nil");
    EXPECT_THROW(gc(L, GCCONTROL::GCCOLLECT, 0), Failure);
    run("return shout('after')");
    EXPECT_EQ(tostring(L, -1), "after!");
}

}  // namespace
}  // namespace qg::lua
