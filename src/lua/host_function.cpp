#include "lua/host_function.h"

#include <lua.hpp>
#include <memory>

#include "lua/host_call.h"

namespace qg::lua {
namespace {

constexpr const char* metatableName = "HostImportedFunction";

// What the userdata's block holds. A call keeps its own reference to the
// function, so a release during the call (by hand, or by the collector once the
// userdata is off the stack) cannot free the function that is running.
struct Handle {
    std::shared_ptr<const RawHostFunction> function;
};

// The block of the host-function userdata at the absolute index, or null for any
// other value (another library's userdata with the same block size included).
Handle** handleSlot(lua_State* state, int index) {
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != sizeof(Handle*))
        return nullptr;
    if (!lua_getmetatable(state, index)) return nullptr;
    lua_pushstring(state, metatableName);
    lua_rawget(state, LUA_REGISTRYINDEX);
    bool ours = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return ours ? static_cast<Handle**>(lua_touserdata(state, index)) : nullptr;
}

int callImportedFunction(lua_State* state) {
    Handle** slot = handleSlot(state, 1);
    if (!slot) {
        lua_pushstring(state, "a host function's __call needs that host function as its first argument");
        return -1;
    }
    if (!*slot) {
        lua_pushstring(state, "this host function has been released");
        return -1;
    }
    std::shared_ptr<const RawHostFunction> function = (*slot)->function;
    lua_remove(state, 1);
    return runGuarded(*function, state);
}

int importedCallGate(lua_State* state) { return finishHostCall(state, callImportedFunction(state)); }

int releaseImportedFunction(lua_State* state) {
    if (Handle** slot = handleSlot(state, 1)) {
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

void ensureImportedFunctionMetatable(lua_State* state) {
    if (luaL_newmetatable(state, metatableName) == 0) return;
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
    auto handle =
        std::make_unique<Handle>(Handle{std::make_shared<const RawHostFunction>(std::move(function))});
    // The block is empty until the metatable is set, so a Lua error on the way
    // leaves nothing that would need its finalizer.
    auto** block = static_cast<Handle**>(lua_newuserdata(state, sizeof(Handle*)));
    *block = nullptr;
    ensureImportedFunctionMetatable(state);
    lua_setmetatable(state, -2);
    *block = handle.release();
}

int raiseArgumentError(lua_State* state, int argument, const std::string& message) {
    // Raised inside a protected call of its own, so that it unwinds no host code;
    // the message is left on top for the caller's -1.
    ArgumentError error{argument, message.c_str()};
    lua_cpcall(state, argumentErrorEntry, &error);
    return -1;
}

}  // namespace qg::lua
