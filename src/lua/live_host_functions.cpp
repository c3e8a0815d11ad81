/*
 * Keeps one table, shared by all states, of the host functions they hold, found by address and
 * filed under the key of their state. A function enters by adoption and leaves by its own release
 * or with all others of its key. Each access to the table takes the same mutex, and ownership is
 * shared, so a function looked up for a call survives its removal from the table.
 */
#include "lua/live_host_functions.h"

#include <algorithm>
#include <lua.hpp>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace qg::lua {
namespace {

struct Held {
    std::shared_ptr<const RawHostFunction> function;
    // A key that is only compared, never followed, so any unique address will do.
    const void* state;
};

// The lock is never held while a host function runs or is destroyed.
std::mutex heldMutex;
std::unordered_map<const void*, Held> held;

}  // namespace

const void* stateKey(lua_State* state) {
    lua_pushvalue(state, LUA_REGISTRYINDEX);
    const void* key = lua_topointer(state, -1);
    lua_pop(state, 1);
    return key;
}

void adoptHostFunction(std::shared_ptr<const RawHostFunction> function, const void* state) {
    // Read before the move below, which leaves the parameter null.
    const void* address = function.get();
    std::lock_guard lock(heldMutex);
    held.emplace(address, Held{std::move(function), state});
}

std::shared_ptr<const RawHostFunction> liveHostFunction(const void* address) {
    std::lock_guard lock(heldMutex);
    auto found = held.find(address);
    // The copy is made under the lock, so a release on another thread cannot free the function
    // between lookup and use.
    return found == held.end() ? nullptr : found->second.function;
}

bool releaseHostFunction(const void* address) {
    // Declared outside the locked block so that it is destroyed after unlocking: destroying the
    // function's captures may lead back here, and the mutex cannot be locked twice by one thread.
    std::shared_ptr<const RawHostFunction> released;
    {
        std::lock_guard lock(heldMutex);
        auto found = held.find(address);
        if (found == held.end()) return false;
        released = std::move(found->second.function);
        held.erase(found);
    }
    return true;
}

void rekeyHostFunctions(const void* state, const void* newKey) {
    std::lock_guard lock(heldMutex);
    for (auto& [address, entry] : held) {
        // Changing the key in place is fine during the walk, because the map is ordered by address
        // and not by state.
        if (entry.state == state) entry.state = newKey;
    }
}

void releaseHostFunctionsOf(const void* state) {
    // One at a time, each destroyed outside the lock; normally the state's
    // finalizers have left none.
    for (;;) {
        decltype(held)::node_type released;
        {
            std::lock_guard lock(heldMutex);
            // The search starts afresh each round, as the table may have changed while it was
            // unlocked.
            auto found = std::find_if(held.begin(), held.end(),
                                      [state](const auto& entry) { return entry.second.state == state; });
            if (found == held.end()) return;
            released = held.extract(found);
        }
    }
}

}  // namespace qg::lua
