#pragma once
// The Lua library's own types and pseudo-indices as the binding names them. Code
// outside lua/ handles a state only through the opaque lua_State pointer; it never
// includes the library's headers.
#include <cstddef>

struct lua_State;

namespace qg::lua {

// A native entry that Lua can call: it finds its arguments on the state's stack
// and returns how many results it left on top.
using CFunction = int (*)(lua_State*);

// The library's integer (lua_Integer, the platform's pointer difference) and its
// number (a double).
using Integer = std::ptrdiff_t;
using Number = double;

inline constexpr int registryindex = -10000;
inline constexpr int environindex = -10001;
inline constexpr int globalsindex = -10002;
// A result count for the protected calls meaning "all results".
inline constexpr int multret = -1;

// The pseudo-index of up-value n of the running native entry.
constexpr int upvalueindex(int n) { return globalsindex - n; }

}  // namespace qg::lua
