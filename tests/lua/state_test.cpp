#include "lua/state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/failure.h"
#include "lua_fixture.h"

namespace qg::lua {
namespace {

// A state holding one host function that keeps `alive` referenced.
LuaState stateHolding(const std::shared_ptr<int>& alive) {
    LuaState state = newstate();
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
        moved = stateHolding(alive);  // the old state closes here
        EXPECT_EQ(alive.use_count(), 2);
        close(moved);
        EXPECT_EQ(moved.get(), nullptr);
        EXPECT_EQ(alive.use_count(), 1);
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
    pushnil(L);
    try {
        getfield(L, 1, "field");
        FAIL() << "indexing nil did not fail";
    } catch (const Failure& e) {
        EXPECT_NE(std::string(e.what()).find("Lua error outside a protected call: attempt to index"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(gettop(L), 0);
    pushinteger(L, 3);  // the state goes on
    EXPECT_EQ(tointeger(L, -1), 3);
}

TEST(LuaStateOwner, AtpanicGivesThePreviousPanicFunction) {
    LuaState owner = newstate();
    CFunction quiet = [](lua_State*) { return 0; };
    CFunction installed = atpanic(owner.get(), quiet);
    EXPECT_NE(installed, nullptr);
    EXPECT_EQ(atpanic(owner.get(), installed), quiet);
}

}  // namespace
}  // namespace qg::lua
