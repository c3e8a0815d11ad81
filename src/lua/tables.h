#pragma once
// Tables, metatables and environments. The operations that are not raw may run
// metamethods (__index, __newindex), so they may raise a Lua error.
#include <string>

#include "lua/api_types.h"

namespace qg::lua {

void newtable(lua_State* state);
void createtable(lua_State* state, int arraySize, int recordSize);

// Pushes t[k], where t is at the index and k is the value on top (which it pops).
void gettable(lua_State* state, int index);
// t[k] = v, with v on top and k below it; pops both.
void settable(lua_State* state, int index);
void rawget(lua_State* state, int index);
void rawset(lua_State* state, int index);
void rawgeti(lua_State* state, int index, int n);
void rawseti(lua_State* state, int index, int n);
// The name ends at its first zero byte.
void getfield(lua_State* state, int index, const std::string& name);
void setfield(lua_State* state, int index, const std::string& name);
// Pops a key and pushes the next key and value of the table at the index; false
// (pushing nothing) after the last one. Start with nil.
bool next(lua_State* state, int index);

// Pushes the value's metatable; false (pushing nothing) when it has none.
bool getmetatable(lua_State* state, int index);
// Pops a table (or nil) and makes it the metatable of the value at the index.
void setmetatable(lua_State* state, int index);
// Pushes the registry's table of that name, creating it if absent: 1 when it was
// created, 0 when it already existed.
int newmetatable(lua_State* state, const std::string& name);
void getfenv(lua_State* state, int index);
// Pops a table and makes it the environment of the value at the index: 1, or 0
// when the value cannot take one.
int setfenv(lua_State* state, int index);

}  // namespace qg::lua
