/*
 * Wraps Lua's two up-value calls, turning the C string each returns into an owned optional.
 */
#include "lua/upvalues.h"

#include <lua.hpp>

namespace qg::lua {
namespace {

std::optional<std::string> nameOf(const char* name) {
    // Null means no such up-value, while an empty name is still a value.
    if (!name) return std::nullopt;
    return std::string(name);
}

}  // namespace

std::optional<std::string> getupvalue(lua_State* state, int function, int n) {
    return nameOf(lua_getupvalue(state, function, n));
}

std::optional<std::string> setupvalue(lua_State* state, int function, int n) {
    return nameOf(lua_setupvalue(state, function, n));
}

}  // namespace qg::lua
