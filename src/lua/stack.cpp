#include "lua/stack.h"

#include <lua.hpp>

namespace qg::lua {

int gettop(lua_State* state) { return lua_gettop(state); }
void settop(lua_State* state, int index) { lua_settop(state, index); }
void pop(lua_State* state, int n) { lua_settop(state, -n - 1); }
void pushvalue(lua_State* state, int index) { lua_pushvalue(state, index); }
void remove(lua_State* state, int index) { lua_remove(state, index); }
void insert(lua_State* state, int index) { lua_insert(state, index); }
void replace(lua_State* state, int index) { lua_replace(state, index); }
void xmove(lua_State* from, lua_State* to, int n) { lua_xmove(from, to, n); }
bool checkstack(lua_State* state, int extra) { return lua_checkstack(state, extra) != 0; }
void concat(lua_State* state, int n) { lua_concat(state, n); }

}  // namespace qg::lua
