#pragma once
// Native entries (plain CFunction pointers) that run host functions, for the
// places where Lua wants a C function rather than a value: lua_cpcall, a
// metatable's field set by hand, a closure's body. An entry follows the rule of
// host-function userdata: a negative count or an escaping std::exception raises
// a Lua error. Entries come from a fixed set of nativeEntryCount, shared by all
// states and threads; each stays valid until freecfunction gives it back. Lua
// must not call an entry after that: until the entry is reused, such a call
// raises a Lua error.
#include <cstddef>
#include <functional>

#include "lua/api_types.h"
#include "lua/host_function.h"

namespace qg::lua {

inline constexpr std::size_t nativeEntryCount = 64;

// Fails (Failure) when every entry is in use.
CFunction makecfunction(RawHostFunction function);

template <class F>
CFunction maketypedcfunction(F function) {
    std::function typed{std::move(function)};
    return makecfunction(
        [typed = std::move(typed)](lua_State* state) { return runtypedfunction(typed, state); });
}

// Releases the entry and the host function it held. Fails (Failure) for a
// pointer that is not an entry in use.
void freecfunction(CFunction entry);

}  // namespace qg::lua
