/*
 * Runs a function named by a dotted path in one protected call: pushCallAtPath pushes an entry and
 * the path, the caller pushes the arguments, and runCallAtPath runs it all and turns a Lua error
 * into a Failure.
 */
#include "lua/call_function.h"

#include <lua.hpp>

#include "base/failure.h"
#include "lua/error_value.h"
#include "lua/globals.h"
#include "lua/host_call.h"

namespace qg::lua::detail {
namespace {

// Called with the path and then the arguments: replaces the path by the value it
// names and calls that with the arguments, all inside the caller's protected call.
int callAtPath(lua_State* state) {
    return finishHostCall(state, runGuarded(
                                     [](lua_State* called) {
                                         getglobalpath(called, tostring(called, 1));
                                         // The function takes the path's slot below the arguments;
                                         // with two arguments the top is 3 again, hence the count
                                         // of top minus one.
                                         lua_replace(called, 1);
                                         lua_call(called, lua_gettop(called) - 1, LUA_MULTRET);
                                         return lua_gettop(called);
                                     },
                                     state));
}

}  // namespace

void pushCallAtPath(lua_State* state, const std::string& path, int arguments) {
    if (globalPathParts(path).empty()) throw Failure("the global path \"" + path + "\" names no variable");
    // The two extra slots are for the entry and the path.
    if (!lua_checkstack(state, arguments + 2))
        throw Failure("the Lua stack has no room for a call of " + path);
    lua_pushcclosure(state, callAtPath, 0);
    lua_pushlstring(state, path.data(), path.size());
}

void runCallAtPath(lua_State* state, int arguments, int results) {
    // The path counts as one more argument.
    if (lua_pcall(state, arguments + 1, results, 0) == 0) return;
    std::string message = errorValueText(state, -1);
    // The text is taken before the pop, while the error value is still on the stack.
    if (lua_isstring(state, -1)) lua_pop(state, 1);
    throw Failure(message);
}

// callfunction has already popped the result, so its type must be passed in.
void resultTypeError(lua_State* state, LUATYPE expected, LUATYPE got) {
    throw Failure("Incorrect result type (" + typename_(state, expected) + " expected, got " +
                  typename_(state, got) + ")");
}

}  // namespace qg::lua::detail
