#pragma once
// Global variables, and values reached from them by a dotted path.
#include <string>
#include <vector>

#include "lua/api_types.h"

namespace qg::lua {

// The name ends at its first zero byte.
void getglobal(lua_State* state, const std::string& name);
// Pops the top value into the global of that name.
void setglobal(lua_State* state, const std::string& name);
// Makes the native entry the global of that name.
void register_(lua_State* state, const std::string& name, CFunction function);

// The parts of a dotted path: the runs between full stops, empty ones dropped
// ("a..b" and ".a.b" both give a and b).
std::vector<std::string> globalPathParts(const std::string& path);

// Pushes exactly one value, the one at the path: its first part is a global,
// each further part a field of the value before it. A path without parts fails
// (Failure) before the stack is touched; a part that indexes a value that is not
// a table raises Lua's indexing error.
void getglobalpath(lua_State* state, const std::string& path);

}  // namespace qg::lua
