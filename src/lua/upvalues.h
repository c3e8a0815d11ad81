#pragma once
// The up-values of the function at a stack index.
#include <optional>
#include <string>

#include "lua/api_types.h"

namespace qg::lua {

// Pushes up-value n and gives its name (empty for a native entry's up-values);
// absent, pushing nothing, when the function has no up-value n.
std::optional<std::string> getupvalue(lua_State* state, int function, int n);
// Pops the top value into up-value n and gives its name; absent, popping nothing,
// when the function has no up-value n.
std::optional<std::string> setupvalue(lua_State* state, int function, int n);

}  // namespace qg::lua
