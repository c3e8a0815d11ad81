#include "gamedata/text_lines.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "gamedata/data_sources.h"

namespace qg {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitRow, EachTabEndsAField) {
    struct Case {
        std::string_view line;
        Row fields;
    } cases[] = {
        {"a\tb", {"a", "b"}}, {"name\t\t3", {"name", "", "3"}}, {"name\t", {"name", ""}},
        {"", {""}},           {"last\r", {"last\r"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitRow(c.line), c.fields) << c.line;
}

TEST(SplitLines, CutsAtLineFeedsOnly) {
    EXPECT_EQ(splitLines(""), Lines{});
    EXPECT_EQ(splitLines("a\n"), Lines{"a"});
    EXPECT_EQ(splitLines("a\n\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(splitLines("a\r\nb\r\n"), (Lines{"a\r", "b\r"}));
}

TEST(TextSection, RunsFromTheStartLineToTheEndLine) {
    Pattern start("var x");
    Pattern end("\\};");
    Lines lines{"before", "var x = {", "1", "};", "after", "};"};
    EXPECT_EQ(textSection(lines, start, end), (Lines{"var x = {", "1"}));
    EXPECT_EQ(textSection({"var x = {", "1"}, start, end), (Lines{"var x = {", "1"}))
        << "no end: to the last line";
    EXPECT_EQ(textSection({"var x = {};", "1", "};"}, start, end), Lines{}) << "the start line may end it";
    EXPECT_EQ(textSection({"1", "};"}, start, end), Lines{});
}

TEST(KolmafiaRows, DropTheHeaderCommentsAndEmptyLines) {
    std::vector<Row> rows = kolmafiaRows("1\n# comment\n\na\tb\n #kept\nc\r\n");
    EXPECT_EQ(rows, (std::vector<Row>{{"a", "b"}, {" #kept"}, {"c\r"}}));
    EXPECT_TRUE(kolmafiaRows("header only\n").empty());
    EXPECT_THROW(kolmafiaRows(""), Failure);
}

}  // namespace
}  // namespace qg
