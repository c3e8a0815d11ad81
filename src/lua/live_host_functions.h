#pragma once
// Inside the binding: every host function that a Lua state holds, by the address
// that its userdata's block stores. A userdata is taken for a host function only
// when that address is here, which nothing a script can do changes; and closing
// a state frees what its finalizers did not (a script may remove __gc).
#include <memory>

#include "lua/host_function.h"

namespace qg::lua {

// Names a state and all of its threads (they share one registry).
const void* stateKey(lua_State* state);

// Holds the function for the state until it is released. Fails (std::bad_alloc)
// only before it holds it.
void adoptHostFunction(std::shared_ptr<const RawHostFunction> function, const void* state);

// The function held at that address, or null when none is.
std::shared_ptr<const RawHostFunction> liveHostFunction(const void* address);

// Stops holding the function at that address; false when none was held there.
bool releaseHostFunction(const void* address);

// Files the state's functions under another key, one that no other state can
// take while the state is being closed (its registry's address can).
void rekeyHostFunctions(const void* state, const void* newKey);

// Stops holding every function filed under the key.
void releaseHostFunctionsOf(const void* state);

}  // namespace qg::lua
