/*
 * Reads and writes globals as fields of the table at LUA_GLOBALSINDEX, so metamethods of that
 * table may run. A dotted path is split first and then followed one field at a time.
 */
#include "lua/globals.h"

#include <lua.hpp>

#include "base/failure.h"

namespace qg::lua {

void getglobal(lua_State* state, const std::string& name) {
    lua_getfield(state, LUA_GLOBALSINDEX, name.c_str());
}
void setglobal(lua_State* state, const std::string& name) {
    lua_setfield(state, LUA_GLOBALSINDEX, name.c_str());
}

void register_(lua_State* state, const std::string& name, CFunction function) {
    lua_pushcclosure(state, function, 0);
    setglobal(state, name);
}

std::vector<std::string> globalPathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // For "a.b", of size 3, start goes 0, 2, 4 and the loop ends; for "a." it reaches 2, finds an
    // empty run and ends at 3.
    while (start <= path.size()) {
        std::string::size_type stop = path.find('.', start);
        if (stop == std::string::npos) stop = path.size();
        if (stop > start) parts.push_back(path.substr(start, stop - start));
        start = stop + 1;
    }
    return parts;
}

void getglobalpath(lua_State* state, const std::string& path) {
    std::vector<std::string> parts = globalPathParts(path);
    if (parts.empty()) throw Failure("the global path \"" + path + "\" names no variable");
    getglobal(state, parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        lua_getfield(state, -1, parts[i].c_str());
        // Drops the parent from under its field, so one value remains however long the path is.
        lua_remove(state, -2);
    }
}

}  // namespace qg::lua
