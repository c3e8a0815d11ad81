#include "lua/native_entry.h"

#include <array>
#include <lua.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/failure.h"
#include "lua/host_call.h"

namespace qg::lua {
namespace {

// Slot i holds the host function that entry i runs. The lock guards the slots
// only; it is never held while a host function runs.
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

}  // namespace qg::lua
