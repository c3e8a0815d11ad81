#pragma once
// Inside the binding: the rule by which every native entry that runs a host
// function ends its call.
#include "lua/host_function.h"

namespace qg::lua {

// Runs the host function; a std::exception that escapes it leaves its text on
// top and gives -1, so that no host exception ever crosses the library.
int runGuarded(const RawHostFunction& function, lua_State* state);

// What a native entry returns for a host function's count: the count itself,
// also the negative one of a yield; any other negative count raises the value on
// top as a Lua error.
int finishHostCall(lua_State* state, int results);

}  // namespace qg::lua
