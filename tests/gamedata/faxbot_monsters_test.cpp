/*
 * Tests the faxbot list in two stages: cutting the text into monster blocks by whole lines, and
 * reading four elements from each block. Files are built from a helper's well-formed block or
 * written out where the layout itself is the point.
 */
#include "gamedata/faxbot_monsters.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/literal.h"

namespace qg {
namespace {

std::string block(std::string_view actualName, std::string_view name) {
    return "<monsterdata>\n<name>" + std::string(name) + "</name>\n<actual_name>" + std::string(actualName) +
           "</actual_name>\n<command>cmd</command>\n<category>cat</category>\n</monsterdata>\n";
}

// The record's name comes from actual_name and its description from name. An empty actual_name
// still gives a record.
TEST(FaxbotMonsterList, CrossesActualNameAndName) {
    std::string file =
        "<?xml version=\"1.0\"?>\n<monsterlist>\n" + block("a", "d") + block("", "x y") + "</monsterlist>\n";
    EXPECT_EQ(printed(parseFaxbotMonsterList(file)),
              R"([[("name","a"),("command","cmd"),("category","cat"),("description","d")],)"
              R"([("name",""),("command","cmd"),("category","cat"),("description","x y")]])");
}

TEST(FaxbotMonsterList, FindsBlocksOnlyAtLinesThatAreExactlyTheTags) {
    // Indentation or a carriage return makes a line differ from the tag, so none of these files
    // yields a block.
    for (std::string_view file : {"  <monsterdata>\n  <actual_name>a</actual_name>\n  </monsterdata>\n",
                                  "<monsterdata>\r\n<actual_name>a</actual_name>\r\n</monsterdata>\r\n", ""})
        EXPECT_TRUE(parseFaxbotMonsterList(file).empty()) << file;
}

// An exact opening line drops what came before it, here "head". An indented one does not, so "b"
// stays in the second block. Lines after the last closing line are lost.
TEST(SplitMonsterBlocks, JoinsLinesUpToEachClosingLine) {
    std::vector<std::string_view> lines{
        "head",           "<monsterdata>", "a",       "</monsterdata>", "b", "  <monsterdata>", "c",
        "</monsterdata>", "<monsterdata>", "unclosed"};
    EXPECT_EQ(splitMonsterBlocks(lines),
              (std::vector<std::string>{"<monsterdata>a</monsterdata>", "b  <monsterdata>c</monsterdata>"}));
}

TEST(FaxbotMonsterList, FailsOnABlockWithoutExactlyOneOfEachElement) {
    std::string twoNames =
        "<monsterdata>\n<actual_name>a</actual_name><actual_name>b</actual_name>\n"
        "<name>n</name><command>c</command><category>k</category>\n</monsterdata>\n";
    std::string onlyActualName =
        "<monsterdata>\n<actual_name>a</actual_name>\n"
        "<command>c</command><category>k</category>\n</monsterdata>\n";
    // Cutting 14 characters removes the block's own opening line. Only the indented one remains,
    // so the header stays in the block and brings a second name element.
    std::string headerWithName = "<list><name>all</name>\n  <monsterdata>\n" + block("a", "d").substr(14);
    for (const std::string& file : {twoNames, onlyActualName, headerWithName})
        EXPECT_THROW(parseFaxbotMonsterList(file), Failure) << file;
}

}  // namespace
}  // namespace qg
