#include "lua/protected_calls.h"

#include <lua.hpp>

namespace qg::lua {
namespace {

// Upvalue 1: debug.traceback; upvalue 2: the global's name. Index 1 holds the error value.
int recordTraceback(lua_State* state) {
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_pushstring(state, "");
    lua_pushinteger(state, 2);
    lua_call(state, 2, 1);
    lua_setfield(state, LUA_GLOBALSINDEX, lua_tostring(state, lua_upvalueindex(2)));
    lua_settop(state, 1);
    return 1;
}

}  // namespace

int pcall(lua_State* state, int arguments, int results, int handler) {
    return lua_pcall(state, arguments, results, handler);
}

int call(lua_State* state, int arguments, int results) { return lua_pcall(state, arguments, results, 0); }

int cpcall(lua_State* state, CFunction function, void* userData) {
    return lua_cpcall(state, function, userData);
}

void pushtracebackrecorder(lua_State* state, const char* globalName) {
    lua_getfield(state, LUA_GLOBALSINDEX, "debug");
    lua_getfield(state, -1, "traceback");
    lua_remove(state, -2);
    lua_pushstring(state, globalName);
    lua_pushcclosure(state, recordTraceback, 2);
}

void argerror(lua_State* state, int argument, const char* message) {
    luaL_argerror(state, argument, message);
    // luaL_argerror raises; the library merely declares an int result.
    __builtin_unreachable();
}

}  // namespace qg::lua
