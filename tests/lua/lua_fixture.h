#pragma once
// A fresh Lua state with the standard libraries for each test, and a way to run
// a chunk of Lua in it.
#include <gtest/gtest.h>

#include <string>

#include "lua/api.h"
#include "lua/state.h"

namespace qg::lua::testing {

class LuaTest : public ::testing::Test {
  protected:
    LuaTest() { openlibs(L); }

    // Runs the chunk in protected mode, its results left on the stack; the test
    // fails unless it ran.
    void run(const std::string& chunk) {
        ASSERT_EQ(loadstring(L, chunk), 0) << tostring(L, -1);
        ASSERT_EQ(call(L, 0, multret), 0) << tostring(L, -1);
    }

    // Runs the chunk and gives the text of the error that ended it; the test fails
    // if it ran to its end.
    std::string runError(const std::string& chunk) {
        EXPECT_EQ(loadstring(L, chunk), 0) << tostring(L, -1);
        int status = call(L, 0, 0);
        EXPECT_NE(status, 0) << "the chunk ran to its end: " << chunk;
        std::string message = tostring(L, -1);
        settop(L, 0);
        return message;
    }

    // The global's value as text (empty when it is neither string nor number).
    std::string global(const std::string& name) {
        getglobal(L, name);
        std::string text = tostring(L, -1);
        pop(L, 1);
        return text;
    }

    LuaState owner = newstate();
    lua_State* L = owner.get();
};

}  // namespace qg::lua::testing
