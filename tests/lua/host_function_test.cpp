/*
 * Checks the two ways of giving C++ callables to Lua. Host functions are userdata that share a
 * metatable, and the state destroys their closures when they are collected or when it closes.
 * Native entries are plain function pointers from a limited pool, and the caller must free them.
 * Each kind comes in a typed form, which converts and checks arguments, and a raw form, which
 * works on the Lua stack. Shared pointers captured by the closures show when these are destroyed.
 */
#include "lua/host_function.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "lua_fixture.h"

namespace qg::lua {
namespace {

using testing::LuaTest;

using HostFunctionTest = LuaTest;

TEST_F(HostFunctionTest, AHostFunctionIsACallableUserdata) {
    registertypedfunction(L, "shout", [](std::string text) { return text + "!"; });
    run("return type(shout), shout('hi'), shout(42)");
    EXPECT_EQ(tostring(L, 1), "userdata");
    EXPECT_EQ(tostring(L, 2), "hi!");
    EXPECT_EQ(tostring(L, 3), "42!");
}

TEST_F(HostFunctionTest, AllHostFunctionsShareOneMetatableWithTwoFields) {
    registertypedfunction(L, "f", [] { return 1; });
    getfield(L, registryindex, "HostImportedFunction");
    ASSERT_TRUE(istable(L, -1));
    registertypedfunction(L, "g", [] { return 2; });
    run("return getmetatable(f), getmetatable(g)");
    // Index 1 still holds the table read from the registry, so the results of the chunk are at 2
    // and 3.
    EXPECT_TRUE(rawequal(L, 1, 2));
    EXPECT_TRUE(rawequal(L, 1, 3));
    run("local n = 0 for k in pairs(getmetatable(f)) do n = n + 1 end "
        "return n, type(getmetatable(f).__call), type(getmetatable(f).__gc)");
    // Earlier values are still on the stack, so these results are read from the top.
    EXPECT_EQ(tointeger(L, -3), 2);
    EXPECT_EQ(tostring(L, -2), "function");
    EXPECT_EQ(tostring(L, -1), "function");
}

TEST_F(HostFunctionTest, AMissingOrWrongArgumentStopsTheCallBeforeTheBody) {
    int ran = 0;
    registertypedfunction(L, "pair", [&ran](std::string, std::string) {
        ++ran;
        return std::string("ran");
    });
    registertypedfunction(L, "flags", [&ran](bool, int, Number) { ++ran; });
    struct Case {
        const char* call;
        const char* message;
    };
    // The messages keep an explicit nil apart from an argument that was not passed. Text that is
    // no number, such as 'x', is refused where a number is expected.
    const Case cases[] = {
        {"pair('a')", "bad argument #2 to '?' (string expected, got no value)"},
        {"pair(nil, 'b')", "bad argument #1 to '?' (string expected, got nil)"},
        {"pair('a', {})", "bad argument #2 to '?' (string expected, got table)"},
        {"flags(1, 2, 3)", "bad argument #1 to '?' (boolean expected, got number)"},
        {"flags(true, 'x', 3)", "bad argument #2 to '?' (number expected, got string)"},
        {"flags(false, 1)", "bad argument #3 to '?' (number expected, got no value)"},
    };
    for (const Case& c : cases) EXPECT_EQ(runError(c.call), c.message) << c.call;
    EXPECT_EQ(ran, 0);
}

TEST_F(HostFunctionTest, ArgumentsOfEveryTypeArriveAndExtraOnesAreIgnored) {
    std::string seen;
    registertypedfunction(L, "take", [&seen](bool flag, int count, Number share, std::string text) {
        seen = std::string(flag ? "yes" : "no") + " " + std::to_string(count) + " " + std::to_string(share) +
               " " + text;
    });
    // Lua's usual conversions apply: '7' arrives as the integer 7 and the number 3 as text. The
    // fifth argument has no parameter and is dropped.
    run("take(true, '7', 0.5, 3, 'ignored')");
    EXPECT_EQ(seen, "yes 7 0.500000 3");
}

TEST_F(HostFunctionTest, ANothingResultIsExactlyOneNil) {
    registertypedfunction(L, "nothing", [] {});
    registertypedfunction(L, "unit", [] { return Unit{}; });
    // As the last argument of select, the call passes on all its results, so a count of 1 rules
    // out both no value and several. A void body and a Unit result look the same to the script.
    run("return select('#', nothing()), nothing(), select('#', unit())");
    EXPECT_EQ(tointeger(L, 1), 1);
    EXPECT_TRUE(isnil(L, 2));
    EXPECT_EQ(tointeger(L, 3), 1);
}

TEST_F(HostFunctionTest, AFailureBecomesALuaErrorThatPcallCatches) {
    registertypedfunction(L, "refuse",
                          [](std::string what) -> std::string { throw UserError("no " + what); });
    run("local ok, message = pcall(refuse, 'way') return ok, message, 'went on'");
    EXPECT_FALSE(toboolean(L, 1));
    // UserError wraps its text in "user error (...)", and the script sees that full form.
    EXPECT_EQ(tostring(L, 2), "user error (no way)");
    EXPECT_EQ(tostring(L, 3), "went on");
}

TEST_F(HostFunctionTest, AFailureTextReachesTheScriptWithItsZeroBytes) {
    // The text is 4 + 1 + 4 = 9 bytes. Passing it on as a C string would cut it to 4 at the zero
    // byte.
    registertypedfunction(L, "refuse", []() -> std::string { throw Failure(std::string("page\0text", 9)); });
    run("local ok, message = pcall(refuse) return #message");
    EXPECT_EQ(tointeger(L, 1), 9);
}

TEST_F(HostFunctionTest, ColonAndDotCallsDifferOnlyInTheArguments) {
    registertypedfunction(L, "describe", [](std::string first) { return first; });
    // The colon passes the table o as the first argument, so the string parameter is refused.
    run("local o = {describe = describe} "
        "return o.describe('dot'), pcall(function() return o:describe() end)");
    EXPECT_EQ(tostring(L, 1), "dot");
    EXPECT_FALSE(toboolean(L, 2));
    EXPECT_EQ(tostring(L, 3), "bad argument #1 to '?' (string expected, got table)");
}

TEST_F(HostFunctionTest, ARawFunctionSeesOnlyItsArgumentsAndGivesItsResults) {
    pushrawfunction(L, [](lua_State* state) {
        // Gives 3 for the call below: the userdata that __call receives first is gone before the
        // body runs, and index 1 is the script's first argument.
        int arguments = gettop(state);
        pushinteger(state, arguments);
        pushvalue(state, 1);
        // The top two values are the results. The script's arguments still lie beneath them and
        // are not returned.
        return 2;
    });
    setglobal(L, "raw");
    run("return raw('first', 2, 3)");
    ASSERT_EQ(gettop(L), 2);
    EXPECT_EQ(tointeger(L, 1), 3);
    EXPECT_EQ(tostring(L, 2), "first");
}

TEST_F(HostFunctionTest, ARawFunctionRaisesWhatItLeavesOnTop) {
    pushrawfunction(L, [](lua_State* state) {
        newtable(state);
        pushstring(state, "detail");
        setfield(state, -2, "why");
        // A negative count raises the top value as the error, here a table with a field that the
        // script can read.
        return -1;
    });
    setglobal(L, "raw");
    run("local ok, e = pcall(raw) return ok, type(e), e.why");
    EXPECT_FALSE(toboolean(L, 1));
    EXPECT_EQ(tostring(L, 2), "table");
    EXPECT_EQ(tostring(L, 3), "detail");
}

TEST_F(HostFunctionTest, AnExceptionEscapingARawFunctionIsRaisedWithItsText) {
    // Not a Failure: a standard exception is also turned into a Lua error with its text.
    pushrawfunction(L, [](lua_State*) -> int { throw std::runtime_error("escaped"); });
    setglobal(L, "raw");
    EXPECT_EQ(runError("raw()"), "escaped");
}

TEST_F(HostFunctionTest, ClosingTheStateReleasesEveryHostFunctionOnce) {
    auto captured = std::make_shared<int>(0);
    {
        // A state of the test's own, because it has to be closed before the count is checked. The
        // fixture's state is still open at that point.
        LuaState state = newstate();
        for (const char* name : {"a", "b", "c"}) {
            registertypedfunction(state.get(), name, [captured] { return *captured; });
        }
        pushrawfunction(state.get(), [captured](lua_State*) { return 0; });
        // One share in the test, three in the named functions and one in the raw function left on
        // the stack make 5.
        EXPECT_EQ(captured.use_count(), 5);
    }
    EXPECT_EQ(captured.use_count(), 1);
}

TEST_F(HostFunctionTest, TheCollectorReleasesAnUnreachableHostFunction) {
    auto captured = std::make_shared<int>(0);
    pushtypedfunction(L, [captured] { return *captured; });
    // Removes the last reference, so the full collection that follows can run the finalizer.
    pop(L, 1);
    gc(L, GCCONTROL::GCCOLLECT, 0);
    EXPECT_EQ(captured.use_count(), 1);
}

using NativeEntryTest = LuaTest;

TEST_F(NativeEntryTest, AnEntryRunsItsHostFunctionUntilFreed) {
    int calls = 0;
    CFunction entry = makecfunction([&calls](lua_State* state) {
        ++calls;
        pushinteger(state, gettop(state));
        return 1;
    });
    register_(L, "counted", entry);
    run("return counted('a', 'b')");
    EXPECT_EQ(tointeger(L, -1), 2);
    EXPECT_EQ(calls, 1);
    // Lua still holds the pointer under the global name, so a freed entry must remain callable. It
    // raises an error and the old closure does not run, which is why the count stays at 1.
    freecfunction(entry);
    EXPECT_EQ(runError("counted()"), "this native entry has been released");
    EXPECT_EQ(calls, 1);
    // A second free of the same entry is an error on the host.
    EXPECT_THROW(freecfunction(entry), Failure);
}

TEST_F(NativeEntryTest, ANegativeCountOrAnEscapingExceptionRaisesALuaError) {
    CFunction refusing = makecfunction([](lua_State* state) {
        pushstring(state, "refused");
        return -1;
    });
    CFunction throwing = makecfunction([](lua_State*) -> int { throw Failure("thrown"); });
    register_(L, "refusing", refusing);
    register_(L, "throwing", throwing);
    // Errors behave as they do for host functions: a negative count raises the top value, and an
    // exception raises its text.
    EXPECT_EQ(runError("refusing()"), "refused");
    EXPECT_EQ(runError("throwing()"), "thrown");
    freecfunction(refusing);
    freecfunction(throwing);
}

TEST_F(NativeEntryTest, ATypedEntryReadsItsArgumentsLikeATypedHostFunction) {
    CFunction entry = maketypedcfunction([](std::string a, int b) { return a + std::to_string(b * 2); });
    register_(L, "typed", entry);
    // The text '21' is read as a number and doubled, giving "x42".
    run("return typed('x', '21')");
    EXPECT_EQ(tostring(L, -1), "x42");
    EXPECT_EQ(runError("typed('x')"), "bad argument #2 to '?' (number expected, got no value)");
    freecfunction(entry);
}

TEST_F(NativeEntryTest, EntriesRunUnderCpcallWithTheirPointer) {
    int target = 0;
    CFunction entry = makecfunction([](lua_State* state) {
        *static_cast<int*>(touserdata(state, 1)) = 7;
        return 0;
    });
    // An entry is an ordinary function pointer, so it fits cpcall, which a host function userdata
    // would not. The pointer to target arrives at index 1.
    EXPECT_EQ(cpcall(L, entry, &target), 0);
    EXPECT_EQ(target, 7);
    freecfunction(entry);
}

TEST(NativeEntries, AreLimitedAndComeBackWhenFreed) {
    std::vector<CFunction> made;
    // Takes the whole pool, which works just when nothing else in the process holds an entry.
    // Tests that make entries must therefore free them.
    for (std::size_t i = 0; i < nativeEntryCount; ++i)
        made.push_back(makecfunction([](lua_State*) { return 0; }));
    // The pool is used up, so one more request throws. After a single entry is freed, the next
    // request succeeds again.
    EXPECT_THROW(makecfunction([](lua_State*) { return 0; }), Failure);
    freecfunction(made.back());
    made.back() = makecfunction([](lua_State*) { return 0; });
    // Returns the whole pool for the tests that run after this one.
    for (CFunction entry : made) freecfunction(entry);
}

TEST(NativeEntries, ServeStatesOnSeveralThreads) {
    // Each thread has a Lua state of its own, since a state must not be used by two threads at
    // once. What the threads share is the pool of entries.
    auto work = [] {
        LuaState owner = newstate();
        for (int i = 0; i < 200; ++i) {
            // Each round captures its own number, so a result other than i would show that the
            // entry ran a callable from elsewhere.
            CFunction entry = makecfunction([i](lua_State* state) {
                pushinteger(state, i);
                return 1;
            });
            pushcfunction(owner.get(), entry);
            ASSERT_EQ(call(owner.get(), 0, 1), 0);
            ASSERT_EQ(tointeger(owner.get(), -1), i);
            pop(owner.get(), 1);
            // Freeing in each round keeps the two threads down to one entry each and makes them
            // take and return entries all the time.
            freecfunction(entry);
        }
    };
    std::thread first(work);
    std::thread second(work);
    // Both threads must be joined before their objects are destroyed, or the program would be
    // terminated.
    first.join();
    second.join();
}

}  // namespace
}  // namespace qg::lua
