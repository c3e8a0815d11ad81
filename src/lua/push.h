#pragma once
// Pushing one value of the host on top of the stack.
#include <cstddef>
#include <string_view>

#include "lua/api_types.h"

namespace qg::lua {

void pushnil(lua_State* state);
void pushnumber(lua_State* state, Number value);
void pushinteger(lua_State* state, Integer value);
// Every byte of the text, zero bytes included.
void pushstring(lua_State* state, std::string_view text);
void pushboolean(lua_State* state, bool value);
void pushcclosure(lua_State* state, CFunction function, int upvalues);
void pushcfunction(lua_State* state, CFunction function);
void pushlightuserdata(lua_State* state, void* pointer);
// Pushes the thread itself; true when it is the main thread of its state.
bool pushthread(lua_State* state);
// A new full userdata of that many bytes, owned by the state's collector.
void* newuserdata(lua_State* state, std::size_t size);

}  // namespace qg::lua
