/*
 * Compares the host's enumerations for value types and collector commands with the constants of
 * the Lua headers, one table row at a time. Value types are checked in both directions, commands
 * only from the enumeration to the code. A new enumerator needs a row of its own here, as the
 * loops see only what the tables list.
 */
#include "lua/types.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "base/failure.h"

namespace qg::lua {
namespace {

TEST(TypeCodes, EveryValueTypeHasTheLibrarysCodeAndItsPrintedName) {
    struct Case {
        LUATYPE type;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {LUATYPE::TNONE, LUA_TNONE, "TNONE"},
        {LUATYPE::TNIL, LUA_TNIL, "TNIL"},
        {LUATYPE::TBOOLEAN, LUA_TBOOLEAN, "TBOOLEAN"},
        {LUATYPE::TLIGHTUSERDATA, LUA_TLIGHTUSERDATA, "TLIGHTUSERDATA"},
        {LUATYPE::TNUMBER, LUA_TNUMBER, "TNUMBER"},
        {LUATYPE::TSTRING, LUA_TSTRING, "TSTRING"},
        {LUATYPE::TTABLE, LUA_TTABLE, "TTABLE"},
        {LUATYPE::TFUNCTION, LUA_TFUNCTION, "TFUNCTION"},
        {LUATYPE::TUSERDATA, LUA_TUSERDATA, "TUSERDATA"},
        {LUATYPE::TTHREAD, LUA_TTHREAD, "TTHREAD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typeCode(c.type), c.code) << c.name;
        // The way back from code to type must reach the same enumerator, so two types sharing a
        // code would fail here.
        EXPECT_EQ(typeOfCode(c.code), c.type) << c.name;
        EXPECT_EQ(printedName(c.type), c.name);
    }
}

TEST(TypeCodes, ACodeOutsideTheLibrarysTypesFails) {
    // These are the nearest codes outside the range: thread, the highest type, is 8, and TNONE,
    // the lowest, is -1.
    EXPECT_THROW(typeOfCode(9), Failure);
    EXPECT_THROW(typeOfCode(-2), Failure);
}

TEST(TypeCodes, EveryCollectorCommandHasTheLibrarysCodeAndItsPrintedName) {
    struct Case {
        GCCONTROL command;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {GCCONTROL::GCSTOP, LUA_GCSTOP, "GCSTOP"},
        {GCCONTROL::GCRESTART, LUA_GCRESTART, "GCRESTART"},
        {GCCONTROL::GCCOLLECT, LUA_GCCOLLECT, "GCCOLLECT"},
        {GCCONTROL::GCCOUNT, LUA_GCCOUNT, "GCCOUNT"},
        {GCCONTROL::GCCOUNTB, LUA_GCCOUNTB, "GCCOUNTB"},
        {GCCONTROL::GCSTEP, LUA_GCSTEP, "GCSTEP"},
        {GCCONTROL::GCSETPAUSE, LUA_GCSETPAUSE, "GCSETPAUSE"},
        {GCCONTROL::GCSETSTEPMUL, LUA_GCSETSTEPMUL, "GCSETSTEPMUL"},
    };
    for (const Case& c : cases) {
        // The name labels a failure, because the codes alone would not tell which row went wrong.
        EXPECT_EQ(gcCode(c.command), c.code) << c.name;
        EXPECT_EQ(printedName(c.command), c.name);
    }
}

}  // namespace
}  // namespace qg::lua
