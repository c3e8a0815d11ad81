#include "lua/host_function.h"

#include <algorithm>
#include <array>
#include <lua.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace qg::lua {
namespace {

using detail::finishHostCall;
using detail::runGuarded;

// Every host function that a Lua state holds, by the address that its
// userdata's block stores. A userdata is taken for a host function only when
// that address is here, which nothing a script can do changes.
struct Held {
    std::shared_ptr<const RawHostFunction> function;
    const void* state;
};

// The lock is never held while a host function runs or is destroyed.
std::mutex heldMutex;
std::unordered_map<const void*, Held> heldFunctions;

// Holds the function for the state until it is released. Fails (std::bad_alloc)
// only before it holds it.
void adoptHostFunction(std::shared_ptr<const RawHostFunction> function, const void* state) {
    const void* address = function.get();
    std::lock_guard lock(heldMutex);
    heldFunctions.emplace(address, Held{std::move(function), state});
}

// The function held at that address, or null when none is.
std::shared_ptr<const RawHostFunction> liveHostFunction(const void* address) {
    std::lock_guard lock(heldMutex);
    auto found = heldFunctions.find(address);
    return found == heldFunctions.end() ? nullptr : found->second.function;
}

// Stops holding the function at that address; false when none was held there.
bool releaseHostFunction(const void* address) {
    std::shared_ptr<const RawHostFunction> released;
    {
        std::lock_guard lock(heldMutex);
        auto found = heldFunctions.find(address);
        if (found == heldFunctions.end()) return false;
        released = std::move(found->second.function);
        heldFunctions.erase(found);
    }
    return true;
}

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

// Slot i holds the host function that native entry i runs. The lock guards the
// slots only; it is never held while a host function runs.
std::mutex slotsMutex;
std::array<std::shared_ptr<const RawHostFunction>, nativeEntryCount> slots;

int runEntry(std::size_t index, lua_State* state) {
    std::shared_ptr<const RawHostFunction> function;
    {
        std::lock_guard lock(slotsMutex);
        function = slots[index];
    }
    if (!function) {
        lua_pushstring(state, "this native entry has been released");
        return finishHostCall(state, -1);
    }
    return finishHostCall(state, runGuarded(*function, state));
}

template <std::size_t I>
int entry(lua_State* state) {
    return runEntry(I, state);
}

template <std::size_t... I>
constexpr std::array<CFunction, sizeof...(I)> makeEntries(std::index_sequence<I...>) {
    return {&entry<I>...};
}

constexpr std::array<CFunction, nativeEntryCount> entries =
    makeEntries(std::make_index_sequence<nativeEntryCount>{});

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
    adoptHostFunction(std::move(held), detail::stateKey(state));
    *block = address;
}

int raiseArgumentError(lua_State* state, int argument, const std::string& message) {
    // Raised inside a protected call of its own, so that it unwinds no host code;
    // the message is left on top for the caller's -1.
    ArgumentError error{argument, message.c_str()};
    lua_cpcall(state, argumentErrorEntry, &error);
    return -1;
}

CFunction makecfunction(RawHostFunction function) {
    auto held = std::make_shared<const RawHostFunction>(std::move(function));
    std::lock_guard lock(slotsMutex);
    for (std::size_t i = 0; i < nativeEntryCount; ++i) {
        if (!slots[i]) {
            slots[i] = std::move(held);
            return entries[i];
        }
    }
    throw Failure("all " + std::to_string(nativeEntryCount) +
                  " native entries for host functions are in use");
}

void freecfunction(CFunction entry) {
    std::shared_ptr<const RawHostFunction> released;
    {
        std::lock_guard lock(slotsMutex);
        for (std::size_t i = 0; i < nativeEntryCount; ++i) {
            if (entries[i] == entry && slots[i]) released = std::exchange(slots[i], nullptr);
        }
    }
    if (!released) throw Failure("freecfunction: not a native entry in use");
}

namespace detail {

int runGuarded(const RawHostFunction& function, lua_State* state) {
    std::optional<std::string> failure;
    try {
        return function(state);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    lua_pushlstring(state, failure->data(), failure->size());
    return -1;
}

int finishHostCall(lua_State* state, int results) {
    if (results >= 0 || lua_status(state) == LUA_YIELD) return results;
    return lua_error(state);
}

const void* stateKey(lua_State* state) {
    lua_pushvalue(state, LUA_REGISTRYINDEX);
    const void* key = lua_topointer(state, -1);
    lua_pop(state, 1);
    return key;
}

void rekeyHostFunctions(const void* state, const void* newKey) {
    std::lock_guard lock(heldMutex);
    for (auto& [address, entry] : heldFunctions) {
        if (entry.state == state) entry.state = newKey;
    }
}

void releaseHostFunctionsOf(const void* state) {
    // One at a time, each destroyed outside the lock; normally the state's
    // finalizers have left none.
    for (;;) {
        decltype(heldFunctions)::node_type released;
        {
            std::lock_guard lock(heldMutex);
            auto found = std::find_if(heldFunctions.begin(), heldFunctions.end(),
                                      [state](const auto& entry) { return entry.second.state == state; });
            if (found == heldFunctions.end()) return;
            released = heldFunctions.extract(found);
        }
    }
}

}  // namespace detail

}  // namespace qg::lua
