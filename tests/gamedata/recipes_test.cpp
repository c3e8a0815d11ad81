/*
 * Checks which concoction rows become recipes and how their ingredients are printed, through a
 * table of rows and expected texts. Rejected rows print as Nothing.
 */
#include "gamedata/recipes.h"

#include <gtest/gtest.h>

#include "base/literal.h"

namespace qg {
namespace {

// Cocktails take any number of ingredients, numbered from 1 by position, and keep empty names.
// Stills need exactly one. The ingredients are stored as printed text, so printing the recipe
// escapes a quote in a name a second time.
TEST(ConcoctionRow, GivesCocktailsAndStills) {
    struct Case {
        Row row;
        std::string_view recipe;
    } cases[] = {
        {{"drink", "ACOCK", "first", "second"},
         R"(Just ("drink",[("type","cocktailcrafting"),("ingredients","[(1,\"first\"),(2,\"second\")]")]))"},
        {{"drink", "MIX", "a", ""},
         R"(Just ("drink",[("type","cocktailcrafting"),("ingredients","[(1,\"a\"),(2,\"\")]")]))"},
        {{"drink", "SCOCK"}, R"(Just ("drink",[("type","cocktailcrafting"),("ingredients","[]")]))"},
        {{"X", "MSTILL", "Y"}, R"(Just ("X",[("type","still"),("ingredient","\"Y\"")]))"},
        {{"X", "BSTILL", "Y\"q"}, R"(Just ("X",[("type","still"),("ingredient","\"Y\\\"q\"")]))"},
        {{"X", "MSTILL", "Y", "Z"}, "Nothing"},
        {{"X", "BSTILL"}, "Nothing"},
        {{"drink", "acock", "a"}, "Nothing"},
        {{"food", "COOK", "a", "b"}, "Nothing"},
        {{"alone"}, "Nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(printed(parseConcoctionRow(c.row)), c.recipe) << c.recipe;
}

}  // namespace
}  // namespace qg
