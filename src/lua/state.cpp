#include "lua/state.h"

#include <lua.hpp>
#include <string>

#include "base/failure.h"
#include "lua/error_value.h"

namespace qg::lua {
namespace {

// The library calls this for an error that no protected call catches, with the
// stack reset to the error value alone; returning would end the process.
int raiseOnHost(lua_State* state) {
    std::string message = "Lua error outside a protected call: " + errorValueText(state, -1);
    lua_settop(state, 0);
    throw Failure(message);
}

}  // namespace

LuaState& LuaState::operator=(LuaState&& other) noexcept {
    if (this != &other) {
        if (state_) lua_close(state_);
        state_ = other.state_;
        other.state_ = nullptr;
    }
    return *this;
}

LuaState::~LuaState() {
    if (state_) lua_close(state_);
}

LuaState newstate() {
    lua_State* state = luaL_newstate();
    if (!state) throw Failure("not enough memory for a Lua state");
    lua_atpanic(state, raiseOnHost);
    return LuaState(state);
}

void close(LuaState& state) { state = LuaState(); }

void openlibs(lua_State* state) { luaL_openlibs(state); }

int gc(lua_State* state, GCCONTROL command, int data) { return lua_gc(state, gcCode(command), data); }

CFunction atpanic(lua_State* state, CFunction panic) { return lua_atpanic(state, panic); }

}  // namespace qg::lua
