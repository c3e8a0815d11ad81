#pragma once
// Testing and reading the values on the stack. No operation here pops anything.
#include <cstddef>
#include <string>

#include "lua/api_types.h"
#include "lua/type_codes.h"

namespace qg::lua {

// TNONE for an index above the top.
LUATYPE ltype(lua_State* state, int index);
bool isnil(lua_State* state, int index);
bool isboolean(lua_State* state, int index);
bool islightuserdata(lua_State* state, int index);
bool istable(lua_State* state, int index);
bool isfunction(lua_State* state, int index);
bool isthread(lua_State* state, int index);
// True for a number and for a string that Lua reads as one.
bool isnumber(lua_State* state, int index);
// True for a string and for a number.
bool isstring(lua_State* state, int index);
bool iscfunction(lua_State* state, int index);
// True for full and light userdata.
bool isuserdata(lua_State* state, int index);

// Lua's own name of the type ("string", "no value" for TNONE).
std::string typename_(lua_State* state, LUATYPE type);

bool toboolean(lua_State* state, int index);
Number tonumber(lua_State* state, int index);
Integer tointeger(lua_State* state, int index);
// All bytes of a string, zero bytes included; a number is first turned into its
// Lua text form in the slot itself. Anything else gives the empty text, so
// callers test with isstring first.
std::string tostring(lua_State* state, int index);
void* touserdata(lua_State* state, int index);
const void* topointer(lua_State* state, int index);
lua_State* tothread(lua_State* state, int index);
CFunction tocfunction(lua_State* state, int index);
// The length of a string or table (Lua's #), the size of a userdata block.
std::size_t objlen(lua_State* state, int index);

bool rawequal(lua_State* state, int index1, int index2);
// These two may run the __eq and __lt metamethods.
bool equal(lua_State* state, int index1, int index2);
bool lessthan(lua_State* state, int index1, int index2);

}  // namespace qg::lua
