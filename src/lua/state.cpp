#include "lua/state.h"

#include <lua.hpp>
#include <memory>
#include <string>
#include <utility>

#include "base/failure.h"
#include "lua/block_memory.h"
#include "lua/error_value.h"
#include "lua/live_host_functions.h"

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

LuaState::LuaState(lua_State* state) : state_(state), key_(state ? stateKey(state) : nullptr) {}

LuaState::LuaState(LuaState&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), key_(std::exchange(other.key_, nullptr)) {}

LuaState& LuaState::operator=(LuaState&& other) noexcept {
    if (this != &other) {
        closeState();
        state_ = std::exchange(other.state_, nullptr);
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

LuaState::~LuaState() { closeState(); }

void LuaState::closeState() noexcept {
    if (!state_) return;
    // Afterwards, the host functions whose finalizer a script took away.
    rekeyHostFunctions(key_, this);
    void* memory = nullptr;
    lua_Alloc allocate = lua_getallocf(state_, &memory);
    lua_close(state_);
    if (allocate == BlockMemory::reallocate) delete static_cast<BlockMemory*>(memory);
    releaseHostFunctionsOf(this);
    state_ = nullptr;
}

LuaState newstate() {
    lua_State* state = luaL_newstate();
    if (!state) throw Failure("not enough memory for a Lua state");
    lua_atpanic(state, raiseOnHost);
    return LuaState(state);
}

LuaState newstateWithOwnMemory() {
    auto memory = std::make_unique<BlockMemory>();
    lua_State* state = lua_newstate(BlockMemory::reallocate, memory.get());
    if (!state) throw Failure("not enough memory for a Lua state");
    static_cast<void>(memory.release());  // the state's own now, until it closes
    lua_atpanic(state, raiseOnHost);
    return LuaState(state);
}

void close(LuaState& state) { state = LuaState(); }

void openlibs(lua_State* state) { luaL_openlibs(state); }

int gc(lua_State* state, GCCONTROL command, int data) { return lua_gc(state, gcCode(command), data); }

CFunction atpanic(lua_State* state, CFunction panic) { return lua_atpanic(state, panic); }

}  // namespace qg::lua
