/*
 * Pushes host values onto a Lua stack and reads them back, checking which slots each host type
 * accepts and what a read does to the slot. A peek gives an empty optional for a value that it
 * does not accept, and neither pushes nor pops. Slots are named by absolute index, so the order of
 * the pushes decides which value a check sees. Reading a number as text is the one read here that
 * is shown to alter its slot.
 */
#include "lua/stack_value.h"

#include <gtest/gtest.h>

#include <string>

#include "lua_fixture.h"

namespace qg::lua {
namespace {

using testing::LuaTest;
using StackValueTest = LuaTest;

// Which kinds of Lua value each host type accepts when it reads a slot.
TEST_F(StackValueTest, EachHostTypeReadsOnlyTheValuesItAccepts) {
    // One flag for each host type, telling whether peek must give a value; the integer flag serves
    // both int and Integer.
    struct Case {
        const char* value;  // a Lua expression
        bool integer, number, text, boolean, cfunction, pointer, thread, unit;
    };
    const Case cases[] = {
        // value                  int    num    text   bool   cfunc  ptr    thread unit
        {"nil", false, false, false, false, false, false, false, true},
        {"false", false, false, false, true, false, false, false, false},
        {"12", true, true, true, false, false, false, false, false},
        {"'12'", true, true, true, false, false, false, false, false},
        {"'abc'", false, false, true, false, false, false, false, false},
        {"{}", false, false, false, false, false, false, false, false},
        {"print", false, false, false, false, true, false, false, false},
        {"function() end", false, false, false, false, false, false, false, false},
        {"coroutine.create(function() end)", false, false, false, false, false, false, true, false},
        {"io.stdout", false, false, false, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        run(std::string("return ") + c.value);
        // The reads below all use slot 1, so the chunk must have left exactly one value; the
        // settop at the end of each turn keeps that true for the next.
        ASSERT_EQ(gettop(L), 1) << c.value;
        EXPECT_EQ(StackValue<int>::peek(L, 1).has_value(), c.integer) << c.value;
        EXPECT_EQ(StackValue<Integer>::peek(L, 1).has_value(), c.integer) << c.value;
        EXPECT_EQ(StackValue<Number>::peek(L, 1).has_value(), c.number) << c.value;
        EXPECT_EQ(StackValue<bool>::peek(L, 1).has_value(), c.boolean) << c.value;
        EXPECT_EQ(StackValue<CFunction>::peek(L, 1).has_value(), c.cfunction) << c.value;
        EXPECT_EQ(StackValue<void*>::peek(L, 1).has_value(), c.pointer) << c.value;
        EXPECT_EQ(StackValue<lua_State*>::peek(L, 1).has_value(), c.thread) << c.value;
        EXPECT_EQ(StackValue<Unit>::peek(L, 1).has_value(), c.unit) << c.value;
        // Last, since reading a number as text turns the slot into a string.
        EXPECT_EQ(StackValue<std::string>::peek(L, 1).has_value(), c.text) << c.value;
        settop(L, 0);
    }
}

TEST_F(StackValueTest, ANumberReadAsTextBecomesAStringInItsSlot) {
    StackValue<int>::push(L, 12);
    // The int read comes first, while the slot still holds a number; after the text read the slot
    // has the type string.
    EXPECT_EQ(StackValue<int>::peek(L, 1), 12);
    EXPECT_EQ(StackValue<std::string>::peek(L, 1), "12");
    EXPECT_EQ(ltype(L, 1), LUATYPE::TSTRING);
}

TEST_F(StackValueTest, NumbersAreReadAsTheLibraryConvertsThem) {
    StackValue<Number>::push(L, 2.25);
    // Text counts as a number when Lua can convert it, surrounding blanks and hexadecimal digits
    // included: " 0x10 " is read as 16. In the other slot 2.25 read as Integer loses its fraction
    // and gives 2.
    pushstring(L, " 0x10 ");
    EXPECT_EQ(StackValue<Number>::peek(L, 1), 2.25);
    EXPECT_EQ(StackValue<Integer>::peek(L, 1), 2);
    EXPECT_EQ(StackValue<int>::peek(L, 2), 16);
    EXPECT_EQ(gettop(L), 2);
}

TEST_F(StackValueTest, ATextCrossesWholeWithItsZeroBytes) {
    // The explicit length of 4 keeps the bytes after the zero; built from the literal alone, the
    // string would end after "a".
    const std::string text("a\0b\xff", 4);
    StackValue<std::string>::push(L, text);
    EXPECT_EQ(objlen(L, 1), 4u);
    EXPECT_EQ(StackValue<std::string>::peek(L, 1), text);
}

TEST_F(StackValueTest, BooleansAndNilAreToldApart) {
    StackValue<bool>::push(L, false);
    StackValue<Unit>::push(L, Unit{});
    EXPECT_EQ(StackValue<bool>::peek(L, 1), false);
    // Lua treats nil as false in a condition, but reading it as bool gives no value, so a caller
    // can tell the two apart.
    EXPECT_FALSE(StackValue<bool>::peek(L, 2).has_value());
    EXPECT_TRUE(StackValue<Unit>::peek(L, 2).has_value());
    EXPECT_FALSE(StackValue<Unit>::peek(L, 3).has_value()) << "above the top is no value, not nil";
}

TEST_F(StackValueTest, PointersAndThreadsComeBackAsTheyWent) {
    int target = 0;
    StackValue<void*>::push(L, &target);
    // The new block lands in slot 2, so slots 1 and 2 hold a light and a full userdata. Both read
    // as void*, the second as the address of its block.
    void* block = newuserdata(L, 8);
    StackValue<lua_State*>::push(L, nullptr);  // the value is not consulted
    StackValue<CFunction>::push(L, [](lua_State*) { return 0; });
    EXPECT_EQ(StackValue<void*>::peek(L, 1), &target);
    EXPECT_EQ(StackValue<void*>::peek(L, 2), block);
    // The thread pushed is the state itself, so slot 3 reads back as L although nullptr was given.
    EXPECT_EQ(StackValue<lua_State*>::peek(L, 3), L);
    EXPECT_TRUE(StackValue<CFunction>::peek(L, 4).has_value());
    EXPECT_EQ(StackValue<void*>::valuetype(), LUATYPE::TUSERDATA);
}

}  // namespace
}  // namespace qg::lua
