/*
 * Checks how items are sorted into pulverize groups from three parts of a script: the worthless
 * flags, the group list and the line of group names. The helper builds a script from these parts,
 * and the printed groups are compared.
 */
#include "gamedata/pulverize_groups.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/literal.h"

namespace qg {
namespace {

std::string script(std::string_view worthless, std::string_view groupList, std::string_view names) {
    return "var worthless = t({\n" + std::string(worthless) + "\n});\nvar groupList = t({\n" +
           std::string(groupList) + "\n});\n" + std::string(names) + "\n";
}

// The first number in an item's brackets is its index into the names, so 101:[1,0] goes to
// Twinkly. Flagged items are added after those to every group named Worthless, which puts 8 in
// both such groups of the third case. Index 7 has no name there, so item 4 is left out.
TEST(PulverizeGroups, GroupItemsByTheIndexOfTheirName) {
    struct Case {
        std::string_view worthless, groupList, names, groups;
    } cases[] = {
        {"43:1,44:1,45:0", "100:[1],101:[1,0]", "var groupNames = [\"Worthless\", \"Twinkly\"];",
         R"([("Worthless",[43,44]),("Twinkly",[100,101])])"},
        // Lines join without breaks: 4 and 3 merge into 43; 5:10 gives 5.
        {"1:0,4\n3:1,5:10", "7:[3,9]", "var groupNames = [\"Worthless\",\"A\",\"B\",\"C\"];",
         R"([("Worthless",[43,5]),("A",[]),("B",[]),("C",[7])])"},
        {"8:1", "2:[0],3:[1],4:[7]", "var groupNames = [\"Worthless\",\"X\",\"Worthless\"];",
         R"([("Worthless",[2,8]),("X",[3]),("Worthless",[8])])"},
        {"", "", "var groupNames = [];", "[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(parsePulverizeGroups(script(c.worthless, c.groupList, c.names))), c.groups)
            << c.names;
}

TEST(PulverizeGroups, FailWithoutOneNamesLineOrOnAnEntryWithoutAnIndex) {
    std::string names = "var groupNames = [\"Worthless\"];";
    for (const std::string& bad :
         {script("", "", ""), script("", "", names + "\n" + names), script("", "7:[,3]", names)})
        EXPECT_THROW(parsePulverizeGroups(bad), Failure) << bad;
}

}  // namespace
}  // namespace qg
