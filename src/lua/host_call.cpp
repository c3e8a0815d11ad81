/*
 * Runs a host function and ends its call in two steps: exceptions become text on the stack, then a
 * negative count becomes a Lua error.
 */
#include "lua/host_call.h"

#include <lua.hpp>
#include <optional>
#include <string>

#include "base/failure.h"

namespace qg::lua {

int runGuarded(const RawHostFunction& function, lua_State* state) {
    std::optional<std::string> failure;
    try {
        return function(state);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // Pushed after the handler has ended, since the push can itself raise a Lua error.
    lua_pushlstring(state, failure->data(), failure->size());
    return -1;
}

int finishHostCall(lua_State* state, int results) {
    if (results >= 0 || lua_status(state) == LUA_YIELD) return results;
    return lua_error(state);
}

}  // namespace qg::lua
