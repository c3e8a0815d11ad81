/*
 * Turns an error value into text by trying Lua's string conversion first and naming the type when
 * that gives null.
 */
#include "lua/error_value.h"

#include <lua.hpp>

namespace qg::lua {

std::string errorValueText(lua_State* state, int index) {
    std::size_t length = 0;
    if (const char* text = lua_tolstring(state, index, &length)) return std::string(text, length);
    return std::string("(error object is a ") + lua_typename(state, lua_type(state, index)) + " value)";
}

}  // namespace qg::lua
