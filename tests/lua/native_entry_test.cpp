/*
 * Turns host callables into plain C function pointers and checks what Lua meets when it calls
 * them, when they refuse or throw, and once they are freed. The pointers come from a limited
 * supply, so a test that makes one hands it back with freecfunction. The limit test counts on
 * that: an entry still held elsewhere in the process would make its filling loop throw too early.
 */
#include "lua/native_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "lua_fixture.h"

namespace qg::lua {
namespace {

using testing::LuaTest;
using NativeEntryTest = LuaTest;

TEST_F(NativeEntryTest, AnEntryRunsItsHostFunctionUntilFreed) {
    int calls = 0;
    CFunction entry = makecfunction([&calls](lua_State* state) {
        ++calls;
        // Before the push the stack holds just the arguments, so counted('a', 'b') returns 2.
        pushinteger(state, gettop(state));
        return 1;
    });
    register_(L, "counted", entry);
    run("return counted('a', 'b')");
    EXPECT_EQ(tointeger(L, -1), 2);
    EXPECT_EQ(calls, 1);
    freecfunction(entry);
    // The pointer can still be called after the release: it raises an error and leaves the host
    // function alone, so the count stays at 1.
    EXPECT_EQ(runError("counted()"), "this native entry has been released");
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(freecfunction(entry), Failure);
}

TEST_F(NativeEntryTest, ANegativeCountOrAnEscapingExceptionRaisesALuaError) {
    CFunction refusing = makecfunction([](lua_State* state) {
        pushstring(state, "refused");
        // A negative count means that the value on top is the error to raise, here "refused".
        return -1;
    });
    CFunction throwing = makecfunction([](lua_State*) -> int { throw Failure("thrown"); });
    register_(L, "refusing", refusing);
    register_(L, "throwing", throwing);
    EXPECT_EQ(runError("refusing()"), "refused");
    EXPECT_EQ(runError("throwing()"), "thrown");
    freecfunction(refusing);
    freecfunction(throwing);
}

TEST_F(NativeEntryTest, ATypedEntryReadsItsArgumentsLikeATypedHostFunction) {
    // The string '21' is accepted for the int and arrives as 21, so the result is "x" followed by
    // 42.
    CFunction entry = maketypedcfunction([](std::string a, int b) { return a + std::to_string(b * 2); });
    register_(L, "typed", entry);
    run("return typed('x', '21')");
    EXPECT_EQ(tostring(L, -1), "x42");
    EXPECT_EQ(runError("typed('x')"), "bad argument #2 to '?' (number expected, got no value)");
    freecfunction(entry);
}

TEST_F(NativeEntryTest, EntriesRunUnderCpcallWithTheirPointer) {
    int target = 0;
    // cpcall hands its pointer over as a light userdata, the sole argument, hence slot 1.
    CFunction entry = makecfunction([](lua_State* state) {
        *static_cast<int*>(touserdata(state, 1)) = 7;
        return 0;
    });
    EXPECT_EQ(cpcall(L, entry, &target), 0);
    EXPECT_EQ(target, 7);
    freecfunction(entry);
}

TEST(NativeEntries, AreLimitedAndComeBackWhenFreed) {
    std::vector<CFunction> made;
    for (std::size_t i = 0; i < nativeEntryCount; ++i)
        made.push_back(makecfunction([](lua_State*) { return 0; }));
    EXPECT_THROW(makecfunction([](lua_State*) { return 0; }), Failure);
    // One release makes room for exactly one more entry, which takes the freed one's place in the
    // list so that the last loop frees each entry once.
    freecfunction(made.back());
    made.back() = makecfunction([](lua_State*) { return 0; });
    for (CFunction entry : made) freecfunction(entry);
}

TEST(NativeEntries, ServeStatesOnSeveralThreads) {
    auto work = [] {
        LuaState owner = newstate();
        for (int i = 0; i < 200; ++i) {
            // Each thread has its own state and holds one entry at a time. The value of i tells
            // whether a call reached this thread's current function or another one.
            CFunction entry = makecfunction([i](lua_State* state) {
                pushinteger(state, i);
                return 1;
            });
            pushcfunction(owner.get(), entry);
            ASSERT_EQ(call(owner.get(), 0, 1), 0);
            ASSERT_EQ(tointeger(owner.get(), -1), i);
            pop(owner.get(), 1);
            freecfunction(entry);
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
}

}  // namespace
}  // namespace qg::lua
