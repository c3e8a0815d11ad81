#include "lua/push.h"

#include <lua.hpp>

namespace qg::lua {

static_assert(std::is_same_v<Integer, lua_Integer> && std::is_same_v<Number, lua_Number>);

void pushnil(lua_State* state) { lua_pushnil(state); }
void pushnumber(lua_State* state, Number value) { lua_pushnumber(state, value); }
void pushinteger(lua_State* state, Integer value) { lua_pushinteger(state, value); }
void pushstring(lua_State* state, std::string_view text) { lua_pushlstring(state, text.data(), text.size()); }
void pushboolean(lua_State* state, bool value) { lua_pushboolean(state, value ? 1 : 0); }
void pushcclosure(lua_State* state, CFunction function, int upvalues) {
    lua_pushcclosure(state, function, upvalues);
}
void pushcfunction(lua_State* state, CFunction function) { lua_pushcclosure(state, function, 0); }
void pushlightuserdata(lua_State* state, void* pointer) { lua_pushlightuserdata(state, pointer); }
bool pushthread(lua_State* state) { return lua_pushthread(state) != 0; }
void* newuserdata(lua_State* state, std::size_t size) { return lua_newuserdata(state, size); }

}  // namespace qg::lua
