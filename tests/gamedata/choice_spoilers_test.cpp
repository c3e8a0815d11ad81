/*
 * Feeds small scripts to the choice spoiler parser and compares the printed records. The helper
 * wraps lines in the section that the parser reads, so each case can concentrate on one line's
 * form.
 */
#include "gamedata/choice_spoilers.h"

#include <gtest/gtest.h>

#include "base/literal.h"

namespace qg {
namespace {

std::string inSection(std::string_view lines) {
    return "var x = 1;\nvar advOptions = {\n" + std::string(lines) + "\n};\n";
}

// The first text of a line is the choice's name and is left out, so 7 with only a name gives an
// empty list, while 8 with empty brackets gives no record.
TEST(ChoiceSpoilers, TakeTheOptionTextsOfEachChoiceLine) {
    struct Case {
        std::string_view line;
        std::string_view records;
    } cases[] = {
        {"   12:[\"Name\", \"left\", \"right\"],",
         R"([[("choice number","12"),("spoilers","[\"left\",\"right\"]")]])"},
        {"\t7:[\"Only The Name\"],", R"([[("choice number","7"),("spoilers","[]")]])"},
        {"8:[],", "[]"},
        {"11: [\"Blank After The Colon\", \"x\"],", "[]"},
        {"9:[\"not\", closed],", "[]"},
        {"10:[\"no comma\"]", "[]"},
        {"1:[\"A\", \"a\"], 2:[\"B\", \"b\"],", "[]"},  // one match whose brackets do not read
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(parseChoiceSpoilers(inSection(c.line))), c.records) << c.line;
}

TEST(ChoiceSpoilers, ReadOnlyTheAdvOptionsSection) {
    std::string script =
        "1:[\"Before\", \"x\"],\nvar advOptions = {\n2:[\"In\", \"y\"],\n};\n3:[\"After\", \"z\"],\n";
    EXPECT_EQ(printed(parseChoiceSpoilers(script)), R"([[("choice number","2"),("spoilers","[\"y\"]")]])");
    // An opening line that also closes the braces does not start a section, so choice 2 is not
    // read.
    EXPECT_TRUE(parseChoiceSpoilers("var advOptions = {};\n2:[\"In\", \"y\"],\n};\n").empty());
    EXPECT_TRUE(parseChoiceSpoilers("2:[\"In\", \"y\"],\n").empty());
}

}  // namespace
}  // namespace qg
