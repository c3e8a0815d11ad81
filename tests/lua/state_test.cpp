/*
 * Checks the life of a Lua state, the loading of chunks and the calls from the host into Lua. The
 * owner tests watch a shared pointer's count to see when a state really closes. Load calls report
 * a syntax error as a status with the message on the stack, while callfunction and callprocedure
 * turn a Lua error into a Failure. Most tests end by checking the stack height, since a value left
 * behind would shift the slots of later calls.
 */
#include "lua/state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "base/failure.h"
#include "lua/host_function.h"
#include "lua_fixture.h"

namespace qg::lua {
namespace {

using testing::LuaTest;

// A state holding one host function that keeps `alive` referenced.
LuaState stateHolding(const std::shared_ptr<int>& alive) {
    LuaState state = newstate();
    // The closure keeps its own copy of the pointer, so the count is 2 while the state is open and
    // falls to 1 when closing the state destroys the closure.
    pushtypedfunction(state.get(), [alive] { return *alive; });
    return state;
}

TEST(LuaStateOwner, ClosesItsStateOnceWhereverItEnds) {
    auto alive = std::make_shared<int>(0);
    {
        LuaState first = stateHolding(alive);
        LuaState moved = std::move(first);
        EXPECT_EQ(first.get(), nullptr);
        EXPECT_EQ(alive.use_count(), 2);
        // The new state is built before the old one is let go; the count is back at 2 only if the
        // assignment closes the old state.
        moved = stateHolding(alive);  // the old state closes here
        EXPECT_EQ(alive.use_count(), 2);
        // Closing by hand also empties the owner, so its destructor has nothing left to close.
        close(moved);
        EXPECT_EQ(moved.get(), nullptr);
        EXPECT_EQ(alive.use_count(), 1);
        // Left open on purpose: the end of the scope has to close it, which the last check sees as
        // a count of 1.
        LuaState kept = stateHolding(alive);
    }
    EXPECT_EQ(alive.use_count(), 1);
}

TEST(LuaStateOwner, OpenlibsOpensTheWholeStandardSet) {
    LuaState owner = newstate();
    openlibs(owner.get());
    for (const char* library :
         {"_G", "package", "table", "io", "os", "string", "math", "debug", "coroutine"}) {
        getglobal(owner.get(), library);
        EXPECT_TRUE(istable(owner.get(), -1)) << library;
        pop(owner.get(), 1);
    }
}

TEST(LuaStateOwner, AnErrorOutsideEveryProtectedCallFailsOnTheHost) {
    LuaState owner = newstate();
    lua_State* L = owner.get();
    // The nil in slot 1 is what getfield tries to index, with no protected call around it.
    pushnil(L);
    try {
        getfield(L, 1, "field");
        FAIL() << "indexing nil did not fail";
    } catch (const Failure& e) {
        EXPECT_NE(std::string(e.what()).find("Lua error outside a protected call: attempt to index"),
                  std::string::npos)
            << e.what();
    }
    // The failure also cleared the stack: the nil pushed above is gone.
    EXPECT_EQ(gettop(L), 0);
    pushinteger(L, 3);  // the state goes on
    EXPECT_EQ(tointeger(L, -1), 3);
}

TEST(LuaStateOwner, AtpanicGivesThePreviousPanicFunction) {
    LuaState owner = newstate();
    CFunction quiet = [](lua_State*) { return 0; };
    // The first call gives back the handler that the state was created with; the second reinstalls
    // it and must give back the one set in between.
    CFunction installed = atpanic(owner.get(), quiet);
    EXPECT_NE(installed, nullptr);
    EXPECT_EQ(atpanic(owner.get(), installed), quiet);
}

using ChunksTest = LuaTest;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ChunksTest, ASyntaxErrorIsNamedByTheTextOrByTheChunkName) {
    const std::string broken = "local x = = 1\nreturn x";
    // 3 is Lua's status for a syntax error; a load that succeeds gives 0.
    EXPECT_EQ(loadstring(L, broken), 3);
    EXPECT_TRUE(contains(tostring(L, -1), "[string \"local x = = 1...\"]:1:")) << tostring(L, -1);
    EXPECT_EQ(loadchunk(L, broken, "my chunk"), 3);
    EXPECT_TRUE(contains(tostring(L, -1), "[string \"my chunk\"]:1:")) << tostring(L, -1);
}

TEST_F(ChunksTest, OnlyLoadchunkTakesTheTextPastAZeroByte) {
    // The 12 counts every byte: six for return, a blank, two quotes, a, the zero and b. Without it
    // the string would stop at the zero, before loadchunk saw the rest.
    const std::string text("return 'a\0b'", 12);
    ASSERT_EQ(loadchunk(L, text, "zero"), 0);
    ASSERT_EQ(call(L, 0, 1), 0);
    EXPECT_EQ(tostring(L, -1), std::string("a\0b", 3));
    EXPECT_EQ(loadstring(L, text), 3) << "the text ends inside the string literal";
}

TEST_F(ChunksTest, ADumpedFunctionLoadsBackAndRunsTheSame) {
    // The chunk returns the inner function, which stays on top of the stack, where dump looks for
    // it.
    run("return function(n) return n * 3 .. 'x' end");
    const std::string bytes = dump(L);
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.find('\0'), std::string::npos) << "precompiled chunks hold zero bytes";
    ASSERT_EQ(loadchunk(L, bytes, "dumped"), 0);
    // The reloaded function gets 5 and gives 5 * 3 joined with 'x', so "15x".
    pushinteger(L, 5);
    ASSERT_EQ(call(L, 1, 1), 0);
    EXPECT_EQ(tostring(L, -1), "15x");
}

TEST_F(ChunksTest, DumpOfANativeFunctionIsEmpty) {
    getglobal(L, "print");
    EXPECT_EQ(dump(L), "");
    // The function is still there after the dump: dump does not pop it.
    EXPECT_EQ(gettop(L), 1);
}

TEST_F(ChunksTest, LoadfileCompilesTheFileUnderItsPath) {
    // The random number keeps test runs that share the temporary directory from writing to the
    // same file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("quillgate-loadfile-test-" + std::to_string(std::random_device{}()) + ".lua");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // loadfile opens it.
    std::ofstream(path, std::ios::binary) << "return 'from file'\r\n-- a line end of either form\r\n";
    ASSERT_EQ(loadfile(L, path.string()), 0);
    ASSERT_EQ(call(L, 0, 1), 0);
    EXPECT_EQ(tostring(L, -1), "from file");
    std::ofstream(path, std::ios::binary) << "return +";
    EXPECT_EQ(loadfile(L, path.string()), 3);
    // Lua shortens a long chunk name at its end.
    EXPECT_TRUE(contains(tostring(L, -1), "[string \"" + path.string().substr(0, 20))) << tostring(L, -1);
    std::filesystem::remove(path);
    // A file that cannot be read throws, unlike a syntax error, which comes back as a status.
    EXPECT_THROW(loadfile(L, path.string()), Failure);
}

using CallFunctionTest = LuaTest;

// The Failure's text, or "no failure".
template <class F>
std::string failureOf(F call) {
    // Only a Failure is caught; any other exception leaves this function and fails the test.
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
    // The path is followed from the global greet to its field say; "ab" repeated twice with loud
    // set gives "abab!".
    EXPECT_EQ(callfunction<std::string>(L, "greet.say", std::string("ab"), 2, true), "abab!");
    EXPECT_EQ(callfunction<int>(L, "math.max", 3, 9, 4), 9);
    EXPECT_EQ(gettop(L), 0);
}

TEST_F(CallFunctionTest, ANumberResultIsAcceptedAsText) {
    EXPECT_EQ(callfunction<std::string>(L, "math.abs", -42), "42");
}

TEST_F(CallFunctionTest, AResultOfTheWrongTypeFailsAndLeavesNothing) {
    // The first function returns no value at all, and the message still speaks of nil; the second
    // returns a value of a type that cannot be read as text.
    run("nothing = function() end; atable = function() return {} end");
    EXPECT_EQ(failureOf([&] { callfunction<std::string>(L, "nothing"); }),
              "Incorrect result type (string expected, got nil)");
    EXPECT_EQ(failureOf([&] { callfunction<std::string>(L, "atable"); }),
              "Incorrect result type (string expected, got table)");
    EXPECT_EQ(gettop(L), 0);
}

TEST_F(CallFunctionTest, ALuaErrorBecomesAFailureWithLuasMessage) {
    // Level 0 keeps Lua from putting the chunk name and line in front, so the Failure's text can
    // be compared whole.
    run("raise = function(x) error('bad ' .. x, 0) end");
    EXPECT_EQ(failureOf([&] { callprocedure(L, "raise", std::string("thing")); }), "bad thing");
    EXPECT_EQ(gettop(L), 0);
}

TEST_F(CallFunctionTest, AMissingFunctionOrPathFailsInsideTheProtectedCall) {
    EXPECT_NE(failureOf([&] { callprocedure(L, "nowhere"); }).find("attempt to call a nil value"),
              std::string::npos);
    // This one fails a step earlier than the call above: nowhere is nil, and looking up deeper in
    // it is the error.
    EXPECT_NE(failureOf([&] { callprocedure(L, "nowhere.deeper"); }).find("attempt to index"),
              std::string::npos);
    EXPECT_EQ(gettop(L), 0);
    EXPECT_THROW(callprocedure(L, "."), Failure);
    EXPECT_EQ(gettop(L), 0);
}

TEST_F(CallFunctionTest, AnErrorValueWithoutTextStaysOnTop) {
    run("raisetable = function() error({code = 7}) end; raisenil = function() error(nil) end");
    EXPECT_EQ(failureOf([&] { callprocedure(L, "raisetable"); }), "(error object is a table value)");
    // Since the Failure can carry only text, the table itself is left on the stack, where the
    // caller can still read its code.
    ASSERT_EQ(gettop(L), 1);
    getfield(L, 1, "code");
    EXPECT_EQ(tointeger(L, -1), 7);
    // The caller has to remove the error value; here that gives the next call an empty stack.
    settop(L, 0);
    EXPECT_EQ(failureOf([&] { callprocedure(L, "raisenil"); }), "(error object is a nil value)");
    EXPECT_TRUE(isnil(L, -1));
}

}  // namespace
}  // namespace qg::lua
