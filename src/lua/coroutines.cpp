/*
 * Passes each coroutine operation straight to the library and hands its codes and thread pointer
 * back unchanged.
 */
#include "lua/coroutines.h"

#include <lua.hpp>

namespace qg::lua {

lua_State* newthread(lua_State* state) { return lua_newthread(state); }
int status(lua_State* thread) { return lua_status(thread); }
int resume(lua_State* thread, int arguments) { return lua_resume(thread, arguments); }
int yield(lua_State* thread, int results) { return lua_yield(thread, results); }

}  // namespace qg::lua
