/*
 * Exercises Lua states created by newstateWithOwnMemory. One test runs an allocation-heavy script
 * there and on an ordinary state and expects the same text from both. The other checks that
 * closing such a state also destroys the closures of its host functions.
 */
#include "lua/block_memory.h"

#include <gtest/gtest.h>

#include <memory>

#include "lua/api.h"
#include "lua/host_function.h"
#include "lua/state.h"

namespace qg::lua {
namespace {

// Tables and strings that grow through every block size, are dropped and
// collected, and are made again from the freed blocks.
constexpr const char* churn = R"(
local total = 0
for round = 1, 3 do
  local kept = {}
  for i = 1, 2000 do
    local t = {}
    for j = 1, i % 70 do t[j] = string.rep("x", j) end
    kept[i % 97] = t
    total = total + #t + #table.concat(t)
  end
  collectgarbage("collect")
end
return total .. " " .. #string.rep("ab", 50000)
)";

TEST(BlockMemory, AStateOnItsOwnMemoryRunsFreesAndReusesItsBlocks) {
    LuaState owner = newstateWithOwnMemory();
    lua_State* L = owner.get();
    openlibs(L);
    ASSERT_EQ(loadstring(L, churn), 0);
    ASSERT_EQ(pcall(L, 0, 1, 0), 0) << tostring(L, -1);
    // The ordinary state supplies the expected result, so the script can be changed without
    // working out a new value by hand.
    LuaState plain = newstate();
    openlibs(plain.get());
    ASSERT_EQ(loadstring(plain.get(), churn), 0);
    ASSERT_EQ(pcall(plain.get(), 0, 1, 0), 0);
    EXPECT_EQ(tostring(L, -1), tostring(plain.get(), -1));
}

TEST(BlockMemory, ClosingTheStateReleasesItsHostFunctions) {
    auto alive = std::make_shared<int>(7);
    LuaState owner = newstateWithOwnMemory();
    pushtypedfunction(owner.get(), [alive] { return *alive; });
    EXPECT_EQ(alive.use_count(), 2);
    // Closes explicitly, so the count can be checked while the owner variable is still in scope.
    close(owner);
    EXPECT_EQ(alive.use_count(), 1);
}

}  // namespace
}  // namespace qg::lua
