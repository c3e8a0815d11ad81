#pragma once
// The value types and collector commands of Lua 5.1, with the library's integer
// code of each and the name under which a member is printed ("TSTRING").
#include <string_view>

namespace qg::lua {

// Declaration order gives the code: the first member is -1.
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

// Declaration order gives the code, from 0.
enum class GCCONTROL { GCSTOP, GCRESTART, GCCOLLECT, GCCOUNT, GCCOUNTB, GCSTEP, GCSETPAUSE, GCSETSTEPMUL };

int typeCode(LUATYPE type);
// Fails (Failure) for a code outside -1 to 8.
LUATYPE typeOfCode(int code);
int gcCode(GCCONTROL command);

std::string_view printedName(LUATYPE type);
std::string_view printedName(GCCONTROL command);

}  // namespace qg::lua
