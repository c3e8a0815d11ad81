/*
 * Follows item data from table rows to the joined list. Rows pass through the row parsers, which
 * may reject them, and the surviving items are joined with fullness and spleen values by
 * lower-cased name.
 */
#include "gamedata/item_data.h"

#include <gtest/gtest.h>

#include "base/literal.h"

namespace qg {
namespace {

// The element type is taken from the optional that the parser returns, so one helper serves both
// row parsers. Rejected rows are skipped.
template <class Parser>
auto parsedRows(Parser parser, std::vector<Row> rows) {
    std::vector<typename decltype(parser(Row{}))::value_type> values;
    for (const Row& row : rows)
        if (auto value = parser(row)) values.push_back(*value);
    return values;
}

// Item 007 becomes 7, a row with three columns or a number in letters is dropped, and an extra
// column does no harm. The first fullness for a name wins, so Tiny Pie gets 2 and not 5. The
// values 2.5 and the empty text leave the field out.
TEST(ItemData, JoinsFullnessAndSpleenByNameLetterCaseAside) {
    auto items = parsedRows(parseItemRow, {{"007", "d", "t", "Tiny Pie"},
                                           {"8", "d", "t", "elixir"},
                                           {"9", "d", "t", "plain"},
                                           {"10", "d", "t"},
                                           {"ten", "d", "t", "letters"},
                                           {"11", "d", "t", "Orcish Frat House blueprints", "extra"}});
    auto fullness = parsedRows(parseOrganRow, {{"TINY PIE", "2"},
                                               {"tiny pie", "5"},
                                               {"elixir", "2.5"},
                                               {"plain", ""},
                                               {"unknown", "1"},
                                               {"short"}});
    auto spleen = parsedRows(parseOrganRow, {{"tiny pie", "1"}, {"Elixir", "4", "x"}});
    EXPECT_EQ(printed(joinItemData(items, fullness, spleen)),
              R"([[("name","Tiny Pie"),("id","7"),("fullness","2"),("spleen","1")],)"
              R"([("name","elixir"),("id","8"),("spleen","4")],)"
              R"([("name","plain"),("id","9")],)"
              R"([("name","Orcish Frat House blueprints"),("id","11")]])");
}

TEST(ItemData, LowerCasesLatin1Capitals) {
    // Capitals move up by 0x20, as 0xC0 to 0xE0. 0xD7 lies within that range but is the
    // multiplication sign, so it must stay.
    EXPECT_EQ(lowerCased("AbZ \xC0\xD6\xD7\xDE\xDF\xFF"), "abz \xE0\xF6\xD7\xFE\xDF\xFF");
}

}  // namespace
}  // namespace qg
