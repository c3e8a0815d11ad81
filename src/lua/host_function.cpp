#include "lua/host_function.h"

#include <lua.hpp>
#include <memory>

#include "lua/host_call.h"
#include "lua/live_host_functions.h"

namespace qg::lua {
namespace {

constexpr const char* metatableName = "HostImportedFunction";

// The block of a userdata as large as a host function's, or null for any other
// value. Its content is the address of a held host function only when the
// userdata is one (null once released).
const void** blockOf(lua_State* state, int index) {
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != sizeof(void*)) return nullptr;
    return static_cast<const void**>(lua_touserdata(state, index));
}

int callImportedFunction(lua_State* state) {
    const void** block = blockOf(state, 1);
    if (block && !*block) {
        lua_pushstring(state, "this host function has been released");
        return -1;
    }
    // A copy of our own, so that a release during the call (by hand, or by the
    // collector once the userdata is off the stack) cannot free what is running.
    std::shared_ptr<const RawHostFunction> function = block ? liveHostFunction(*block) : nullptr;
    if (!function) {
        lua_pushstring(state, "a host function's __call needs that host function as its first argument");
        return -1;
    }
    lua_remove(state, 1);
    return runGuarded(*function, state);
}

int importedCallGate(lua_State* state) { return finishHostCall(state, callImportedFunction(state)); }

int releaseImportedFunction(lua_State* state) {
    const void** block = blockOf(state, 1);
    if (block && *block && releaseHostFunction(*block)) *block = nullptr;
    return 0;
}

void ensureImportedFunctionMetatable(lua_State* state) {
    if (luaL_newmetatable(state, metatableName) == 0) {
        // Only a script with the debug library can have put something else there.
        if (!lua_istable(state, -1)) luaL_error(state, "the registry's %s is not a table", metatableName);
        return;
    }
    lua_pushcclosure(state, releaseImportedFunction, 0);
    lua_setfield(state, -2, "__gc");
    lua_pushcclosure(state, importedCallGate, 0);
    lua_setfield(state, -2, "__call");
}

struct ArgumentError {
    int argument;
    const char* message;
};

int argumentErrorEntry(lua_State* state) {
    const auto* error = static_cast<const ArgumentError*>(lua_touserdata(state, 1));
    return luaL_argerror(state, error->argument, error->message);
}

}  // namespace

void pushrawfunction(lua_State* state, RawHostFunction function) {
    auto held = std::make_shared<const RawHostFunction>(std::move(function));
    // The block stays empty until the function is held, so a Lua error on the
    // way leaves nothing behind.
    auto** block = static_cast<const void**>(lua_newuserdata(state, sizeof(void*)));
    *block = nullptr;
    ensureImportedFunctionMetatable(state);
    lua_setmetatable(state, -2);
    const void* address = held.get();
    adoptHostFunction(std::move(held), stateKey(state));
    *block = address;
}

int raiseArgumentError(lua_State* state, int argument, const std::string& message) {
    // Raised inside a protected call of its own, so that it unwinds no host code;
    // the message is left on top for the caller's -1.
    ArgumentError error{argument, message.c_str()};
    lua_cpcall(state, argumentErrorEntry, &error);
    return -1;
}

}  // namespace qg::lua
