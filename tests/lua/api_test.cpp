// The single-call operations and the few made of two or three calls.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "base/failure.h"
#include "lua_fixture.h"

namespace qg::lua {
namespace {

using testing::LuaTest;
using ApiTest = LuaTest;

TEST(ApiConstants, MatchTheLibrarys) {
    EXPECT_EQ(registryindex, LUA_REGISTRYINDEX);
    EXPECT_EQ(environindex, LUA_ENVIRONINDEX);
    EXPECT_EQ(globalsindex, LUA_GLOBALSINDEX);
    EXPECT_EQ(multret, LUA_MULTRET);
    // Upvalue indices count down from the globals index, which is -10002 in Lua 5.1, so the first
    // upvalue sits at -10003.
    EXPECT_EQ(upvalueindex(1), -10003);
    EXPECT_EQ(upvalueindex(3), lua_upvalueindex(3));
}

TEST_F(ApiTest, PopRemovesExactlyTheTopValues) {
    pushinteger(L, 1);
    pushinteger(L, 2);
    pushinteger(L, 3);
    pop(L, 0);
    EXPECT_EQ(gettop(L), 3);
    pop(L, 2);
    EXPECT_EQ(gettop(L), 1);
    EXPECT_EQ(tointeger(L, 1), 1);
}

TEST_F(ApiTest, GlobalPathPushesTheValueAtItsEndAndNothingElse) {
    run("a = {b = {c = 7}}");
    // The nil holds slot 1. A height of 2 after the lookup then shows that the tables passed on
    // the way, a and b, were taken off again.
    pushnil(L);
    // Empty parts between, before or after the dots are skipped, so the three paths name the same
    // value.
    for (const char* path : {"a.b.c", "a..b.c", ".a.b.c."}) {
        getglobalpath(L, path);
        EXPECT_EQ(gettop(L), 2) << path;
        EXPECT_EQ(tointeger(L, -1), 7) << path;
        pop(L, 1);
    }
}

TEST_F(ApiTest, GlobalPathWithoutANameFailsBeforeTouchingTheStack) {
    for (const char* path : {"", ".", "..."}) {
        // A path of dots alone holds no name to look up. That is reported as a host exception, so
        // it can be caught here without a protected call.
        EXPECT_THROW(getglobalpath(L, path), Failure) << path;
        EXPECT_EQ(gettop(L), 0) << path;
    }
}

TEST_F(ApiTest, GlobalPathThroughNilRaisesLuasIndexingError) {
    // Indexing nil raises a Lua error, which needs a protected call to land in. The lookup
    // therefore runs inside a native function started by call, and 2 is Lua's status for a runtime
    // error.
    pushcfunction(L, [](lua_State* state) {
        getglobalpath(state, "missing.field");
        return 1;
    });
    ASSERT_EQ(call(L, 0, 0), 2);
    EXPECT_NE(tostring(L, -1).find("attempt to index"), std::string::npos) << tostring(L, -1);
}

TEST_F(ApiTest, TypeTestsTellNilFromNoValue) {
    pushnil(L);
    pushboolean(L, false);
    EXPECT_TRUE(isnil(L, 1));
    // Index 3 is above the top of the stack: it has the type "none", which is not nil. Nil and
    // false both convert to false, so telling them apart takes a type test.
    EXPECT_FALSE(isnil(L, 3));
    EXPECT_EQ(ltype(L, 3), LUATYPE::TNONE);
    EXPECT_TRUE(isboolean(L, 2));
    EXPECT_FALSE(toboolean(L, 1));
    EXPECT_FALSE(toboolean(L, 2));
}

TEST_F(ApiTest, TypeNamesAreLuas) {
    struct Case {
        LUATYPE type;
        const char* name;
    };
    // Light and full userdata share one type name in Lua.
    const Case cases[] = {{LUATYPE::TNONE, "no value"},     {LUATYPE::TNIL, "nil"},
                          {LUATYPE::TBOOLEAN, "boolean"},   {LUATYPE::TLIGHTUSERDATA, "userdata"},
                          {LUATYPE::TNUMBER, "number"},     {LUATYPE::TSTRING, "string"},
                          {LUATYPE::TTABLE, "table"},       {LUATYPE::TFUNCTION, "function"},
                          {LUATYPE::TUSERDATA, "userdata"}, {LUATYPE::TTHREAD, "thread"}};
    for (const Case& c : cases) EXPECT_EQ(typename_(L, c.type), c.name);
}

TEST_F(ApiTest, CallOfARaisingFunctionGivesItsStatusAndLeavesTheError) {
    // Level 0 keeps Lua from putting the chunk name and line before the message, so the text can
    // be compared exactly.
    run("return function() error('boom', 0) end");
    EXPECT_EQ(call(L, 0, 0), 2);
    EXPECT_EQ(gettop(L), 1);
    EXPECT_EQ(tostring(L, 1), "boom");
}

TEST_F(ApiTest, PcallRunsTheMessageHandlerOnTheErrorValue) {
    // The handler lands at index 1 and the function at index 2. The last argument of pcall is the
    // handler's index, and the handler's result replaces the error value.
    run("return function(e) return 'handled: ' .. e end, function() error('boom', 0) end");
    EXPECT_EQ(pcall(L, 0, 0, 1), 2);
    EXPECT_EQ(tostring(L, -1), "handled: boom");
}

TEST_F(ApiTest, StringsKeepEveryByteBothWays) {
    // The length is given because a plain literal would end at the zero byte. The text is 4 + 1 +
    // 5 = 10 bytes, and "right" starts at Lua position 6.
    const std::string text("left\0right", 10);
    pushstring(L, text);
    EXPECT_EQ(objlen(L, 1), 10u);
    EXPECT_EQ(tostring(L, 1), text);
    // Takes the string off the stack, so the results of the next chunk start at index 1.
    setglobal(L, "s");
    run("return #s, s:sub(6)");
    EXPECT_EQ(tointeger(L, 1), 10);
    EXPECT_EQ(tostring(L, 2), "right");
}

TEST_F(ApiTest, TostringOfAValueWithoutTextIsEmpty) {
    // The table at index 1 and the empty slot at index 2 give the same answer, so an empty result
    // does not tell which case it was.
    newtable(L);
    EXPECT_EQ(tostring(L, 1), "");
    EXPECT_EQ(tostring(L, 2), "");
}

TEST_F(ApiTest, PushthreadTellsTheMainThread) {
    EXPECT_TRUE(pushthread(L));
    lua_State* thread = newthread(L);
    EXPECT_FALSE(pushthread(thread));
}

TEST_F(ApiTest, EnvironmentsAndMetatablesAnswerWithTheLibrarysIntegers) {
    pushinteger(L, 5);
    newtable(L);
    // An integer cannot carry an environment, which Lua reports as 0.
    EXPECT_EQ(setfenv(L, 1), 0);
    EXPECT_EQ(newmetatable(L, "Probe"), 1);
    // The name is already registered, so the existing metatable is pushed again and the two top
    // values are the same table.
    EXPECT_EQ(newmetatable(L, "Probe"), 0);
    EXPECT_TRUE(rawequal(L, -1, -2));
}

TEST_F(ApiTest, TablesAreFilledAndWalked) {
    // The sizes are hints for preallocation and not limits: two named fields go in below although
    // one was announced.
    createtable(L, 2, 1);
    pushstring(L, "one");
    rawseti(L, 1, 1);
    pushstring(L, "x");
    setfield(L, 1, "name");
    pushstring(L, "key");
    pushinteger(L, 9);
    settable(L, 1);
    // The length covers the array entry, while the walk below also meets the two named fields and
    // counts three.
    EXPECT_EQ(objlen(L, 1), 1u);
    rawgeti(L, 1, 1);
    EXPECT_EQ(tostring(L, -1), "one");
    getfield(L, 1, "name");
    EXPECT_EQ(tostring(L, -1), "x");
    pushstring(L, "key");
    rawget(L, 1);
    EXPECT_EQ(tointeger(L, -1), 9);
    settop(L, 1);
    int entries = 0;
    pushnil(L);
    while (next(L, 1)) {
        ++entries;
        // Drops the value and leaves the key, which next needs to find the following entry. At the
        // end next takes that key and pushes nothing, so the table is alone again.
        pop(L, 1);
    }
    EXPECT_EQ(entries, 3);
    EXPECT_EQ(gettop(L), 1);
}

TEST_F(ApiTest, GettableRunsTheIndexMetamethod) {
    run("return setmetatable({}, {__index = function(_, k) return k .. '!' end})");
    pushstring(L, "hey");
    gettable(L, 1);
    EXPECT_EQ(tostring(L, -1), "hey!");
}

TEST_F(ApiTest, ComparisonsAndConcatenationFollowLua) {
    pushinteger(L, 1);
    pushstring(L, "1");
    pushinteger(L, 2);
    // Equality does not convert between numbers and strings, but concatenation does: 1, "1" and 2
    // become "112", which replaces all three operands.
    EXPECT_FALSE(equal(L, 1, 2));
    EXPECT_TRUE(lessthan(L, 1, 3));
    concat(L, 3);
    EXPECT_EQ(tostring(L, 1), "112");
}

TEST_F(ApiTest, StackValuesMoveAbout) {
    for (int i = 1; i <= 3; ++i) pushinteger(L, i);
    insert(L, 1);  // 3 1 2
    pushvalue(L, 2);
    replace(L, 3);  // 3 1 1
    remove(L, 1);   // 1 1
    ASSERT_EQ(gettop(L), 2);
    EXPECT_EQ(tointeger(L, 1), 1);
    EXPECT_EQ(tointeger(L, 2), 1);
    EXPECT_TRUE(checkstack(L, 100));
    lua_State* thread = newthread(L);
    pushstring(L, "moved");
    xmove(L, thread, 1);
    EXPECT_EQ(tostring(thread, 1), "moved");
    // The move took the string off this stack, so the new thread is on top again.
    EXPECT_TRUE(isthread(L, -1));
}

TEST_F(ApiTest, UpvaluesAreNamedAndAbsentBeyondTheLast) {
    run("local hidden = 'old'; return function() return hidden end");
    EXPECT_EQ(getupvalue(L, 1, 1), "hidden");
    EXPECT_EQ(tostring(L, -1), "old");
    pushstring(L, "new");
    EXPECT_EQ(setupvalue(L, 1, 1), "hidden");
    EXPECT_EQ(getupvalue(L, 1, 2), std::nullopt);
    EXPECT_EQ(setupvalue(L, 1, 2), std::nullopt);
    // Beyond the last upvalue nothing is pushed. This drops the old value still lying above the
    // function, which has to be on top for the call.
    settop(L, 1);
    ASSERT_EQ(call(L, 0, 1), 0);
    EXPECT_EQ(tostring(L, -1), "new");
}

TEST_F(ApiTest, ACoroutineYieldsAndResumes) {
    lua_State* thread = newthread(L);
    run("return function(a) local b = coroutine.yield(a + 1) return b * 2 end");
    xmove(L, thread, 1);
    pushinteger(thread, 4);
    EXPECT_EQ(resume(thread, 1), 1);
    EXPECT_EQ(status(thread), 1);
    EXPECT_EQ(tointeger(thread, -1), 5);
    // Clears the yielded value so that 10 is all the coroutine receives from its yield. The first
    // resume passed 4 and got 4 + 1 = 5; the second returns 10 * 2 = 20, with status 0 for
    // finished.
    settop(thread, 0);
    pushinteger(thread, 10);
    EXPECT_EQ(resume(thread, 1), 0);
    EXPECT_EQ(tointeger(thread, -1), 20);
}

TEST_F(ApiTest, CollectorCountsAndCollects) {
    EXPECT_GT(gc(L, GCCONTROL::GCCOUNT, 0), 0);
    EXPECT_EQ(gc(L, GCCONTROL::GCCOLLECT, 0), 0);
}

TEST_F(ApiTest, RegisterAndCpcallRunNativeEntries) {
    register_(L, "answer", [](lua_State* state) {
        pushinteger(state, 42);
        return 1;
    });
    run("return answer()");
    EXPECT_EQ(tointeger(L, -1), 42);
    int seen = 0;
    EXPECT_EQ(cpcall(
                  L,
                  [](lua_State* state) {
                      // The pointer given to cpcall arrives as the single argument, at index 1. It
                      // may point to a local variable because the call ends before the variable
                      // does.
                      ++*static_cast<int*>(touserdata(state, 1));
                      return 0;
                  },
                  &seen),
              0);
    EXPECT_EQ(seen, 1);
}

TEST_F(ApiTest, ArgerrorInsideAProtectedCallGivesLuasMessage) {
    EXPECT_EQ(cpcall(
                  L, [](lua_State* state) -> int { argerror(state, 2, "text expected"); }, nullptr),
              2);
    EXPECT_EQ(tostring(L, -1), "bad argument #2 to '?' (text expected)");
}

}  // namespace
}  // namespace qg::lua
