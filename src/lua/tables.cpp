#include "lua/tables.h"

#include <lua.hpp>

namespace qg::lua {

void newtable(lua_State* state) { lua_createtable(state, 0, 0); }
void createtable(lua_State* state, int arraySize, int recordSize) {
    lua_createtable(state, arraySize, recordSize);
}

void gettable(lua_State* state, int index) { lua_gettable(state, index); }
void settable(lua_State* state, int index) { lua_settable(state, index); }
void rawget(lua_State* state, int index) { lua_rawget(state, index); }
void rawset(lua_State* state, int index) { lua_rawset(state, index); }
void rawgeti(lua_State* state, int index, int n) { lua_rawgeti(state, index, n); }
void rawseti(lua_State* state, int index, int n) { lua_rawseti(state, index, n); }
void getfield(lua_State* state, int index, const std::string& name) {
    lua_getfield(state, index, name.c_str());
}
void setfield(lua_State* state, int index, const std::string& name) {
    lua_setfield(state, index, name.c_str());
}
bool next(lua_State* state, int index) { return lua_next(state, index) != 0; }

bool getmetatable(lua_State* state, int index) { return lua_getmetatable(state, index) != 0; }
void setmetatable(lua_State* state, int index) { lua_setmetatable(state, index); }
int newmetatable(lua_State* state, const std::string& name) { return luaL_newmetatable(state, name.c_str()); }
void getfenv(lua_State* state, int index) { lua_getfenv(state, index); }
int setfenv(lua_State* state, int index) { return lua_setfenv(state, index); }

}  // namespace qg::lua
