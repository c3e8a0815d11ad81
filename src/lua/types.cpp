/*
 * Turns value types and collector commands into the integers and printed names used at the Lua
 * boundary, with both name tables indexed by declaration order.
 */
#include "lua/types.h"

#include <array>
#include <lua.hpp>
#include <string>
#include <type_traits>

#include "base/failure.h"

namespace qg::lua {
namespace {

// A Lua build with another integer or number type stops compilation here, since types.h spells the
// two out without the library's header.
static_assert(std::is_same_v<Integer, lua_Integer> && std::is_same_v<Number, lua_Number>);

constexpr std::array<std::string_view, 10> typeNames = {"TNONE",     "TNIL",    "TBOOLEAN", "TLIGHTUSERDATA",
                                                        "TNUMBER",   "TSTRING", "TTABLE",   "TFUNCTION",
                                                        "TUSERDATA", "TTHREAD"};

constexpr std::array<std::string_view, 8> gcNames = {"GCSTOP",   "GCRESTART", "GCCOLLECT",  "GCCOUNT",
                                                     "GCCOUNTB", "GCSTEP",    "GCSETPAUSE", "GCSETSTEPMUL"};

}  // namespace

// TSTRING is the sixth member, value 5, so its code is 4; typeOfCode(4) adds the 1 back.
int typeCode(LUATYPE type) { return static_cast<int>(type) - 1; }

LUATYPE typeOfCode(int code) {
    if (code < -1 || code > 8) throw Failure("no Lua value type has the code " + std::to_string(code));
    return static_cast<LUATYPE>(code + 1);
}

int gcCode(GCCONTROL command) { return static_cast<int>(command); }

std::string_view printedName(LUATYPE type) { return typeNames.at(static_cast<std::size_t>(type)); }

std::string_view printedName(GCCONTROL command) { return gcNames.at(static_cast<std::size_t>(command)); }

}  // namespace qg::lua
