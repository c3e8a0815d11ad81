#include "lua/protected_calls.h"

#include <lua.hpp>

namespace qg::lua {

int pcall(lua_State* state, int arguments, int results, int handler) {
    return lua_pcall(state, arguments, results, handler);
}

int call(lua_State* state, int arguments, int results) { return lua_pcall(state, arguments, results, 0); }

int cpcall(lua_State* state, CFunction function, void* userData) {
    return lua_cpcall(state, function, userData);
}

void argerror(lua_State* state, int argument, const char* message) {
    luaL_argerror(state, argument, message);
    // luaL_argerror raises; the library merely declares an int result.
    __builtin_unreachable();
}

}  // namespace qg::lua
