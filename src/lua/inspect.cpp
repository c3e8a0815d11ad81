/*
 * Wraps the library's tests and reads of stack slots, turning its int answers into bool and its
 * type codes into LUATYPE. The tests built on ltype accept exactly one type, while isnumber,
 * isstring, iscfunction and isuserdata follow the library's own wider rules. The string "10", for
 * example, passes isnumber although its ltype is TSTRING.
 */
#include "lua/inspect.h"

#include <lua.hpp>

namespace qg::lua {

LUATYPE ltype(lua_State* state, int index) { return typeOfCode(lua_type(state, index)); }
// False for an index above the top, which is TNONE and not TNIL.
bool isnil(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TNIL; }
bool isboolean(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TBOOLEAN; }
bool islightuserdata(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TLIGHTUSERDATA; }
bool istable(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TTABLE; }
bool isfunction(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TFUNCTION; }
bool isthread(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TTHREAD; }
bool isnumber(lua_State* state, int index) { return lua_isnumber(state, index) != 0; }
bool isstring(lua_State* state, int index) { return lua_isstring(state, index) != 0; }
bool iscfunction(lua_State* state, int index) { return lua_iscfunction(state, index) != 0; }
bool isuserdata(lua_State* state, int index) { return lua_isuserdata(state, index) != 0; }

std::string typename_(lua_State* state, LUATYPE type) { return lua_typename(state, typeCode(type)); }

// Only nil, false and an index without a value give false; the number 0 and the empty string count
// as true.
bool toboolean(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }
// Gives 0 for a value that does not read as a number, so a 0 is ambiguous unless isnumber was
// asked first.
Number tonumber(lua_State* state, int index) { return lua_tonumber(state, index); }
Integer tointeger(lua_State* state, int index) { return lua_tointeger(state, index); }

// Do not call this on a number key while lua_next walks a table: the key would become a string in
// its slot and the walk would lose its place.
std::string tostring(lua_State* state, int index) {
    std::size_t length = 0;
    const char* bytes = lua_tolstring(state, index, &length);
    // Copies the bytes, so the result outlives the Lua string once that is popped and collected.
    return bytes ? std::string(bytes, length) : std::string();
}

void* touserdata(lua_State* state, int index) { return lua_touserdata(state, index); }
const void* topointer(lua_State* state, int index) { return lua_topointer(state, index); }
lua_State* tothread(lua_State* state, int index) { return lua_tothread(state, index); }
CFunction tocfunction(lua_State* state, int index) { return lua_tocfunction(state, index); }
std::size_t objlen(lua_State* state, int index) { return lua_objlen(state, index); }

// An index without a value makes this and the two comparisons below false.
bool rawequal(lua_State* state, int index1, int index2) { return lua_rawequal(state, index1, index2) != 0; }
bool equal(lua_State* state, int index1, int index2) { return lua_equal(state, index1, index2) != 0; }
bool lessthan(lua_State* state, int index1, int index2) { return lua_lessthan(state, index1, index2) != 0; }

}  // namespace qg::lua
