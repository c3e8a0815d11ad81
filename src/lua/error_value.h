#pragma once
// Inside the binding: the text of a Lua error value, whatever its type.
#include <string>

#include "lua/api_types.h"

namespace qg::lua {

// The value at the index as text when it is a string or a number (all of its
// bytes); otherwise "(error object is a <type name> value)". Reads without
// changing the slot's type for anything but a number.
std::string errorValueText(lua_State* state, int index);

}  // namespace qg::lua
