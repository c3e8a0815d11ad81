#pragma once
// The Lua library's own types, pseudo-indices, value types and collector
// commands as the binding names them. Code outside lua/ handles a state only
// through the opaque lua_State pointer; it never includes the library's headers.
#include <cstddef>
#include <string_view>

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

// The value types of Lua 5.1. Declaration order gives the code: the first
// member is -1.
enum class LUATYPE {
    TNONE,
    TNIL,
    TBOOLEAN,
    TLIGHTUSERDATA,
    TNUMBER,
    TSTRING,
    TTABLE,
    TFUNCTION,
    TUSERDATA,
    TTHREAD
};

// The collector's commands. Declaration order gives the code, from 0.
enum class GCCONTROL { GCSTOP, GCRESTART, GCCOLLECT, GCCOUNT, GCCOUNTB, GCSTEP, GCSETPAUSE, GCSETSTEPMUL };

int typeCode(LUATYPE type);
// Fails (Failure) for a code outside -1 to 8.
LUATYPE typeOfCode(int code);
int gcCode(GCCONTROL command);

// The member's name as a user sees it: "TSTRING", "GCCOUNT".
std::string_view printedName(LUATYPE type);
std::string_view printedName(GCCONTROL command);

}  // namespace qg::lua
