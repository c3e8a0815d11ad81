#include <gtest/gtest.h>

#include <map>

#include "base/literal.h"

namespace qg {
namespace {

using namespace std::chrono;
using Text = std::string;
using Pairs = std::vector<std::pair<Text, Text>>;
// The state sets' map: its keys compared with std::less<>.
using TextMap = std::map<Text, Text, std::less<>>;

std::string bytes(std::initializer_list<int> codes) {
    std::string text;
    for (int code : codes) text += static_cast<char>(code);
    return text;
}

TEST(LiteralPrint, Texts) {
    struct Case {
        std::string text;
        std::string printed;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"ab", R"("ab")"},
        {"it's", R"("it's")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"line\nnext", R"("line\nnext")"},
        {bytes({7, 8, 9, 10, 11, 12, 13}), R"("\a\b\t\n\v\f\r")"},
        {bytes({0, 1, 6, 15, 27, 31, 127}), R"("\NUL\SOH\ACK\SI\ESC\US\DEL")"},
        {bytes({200, '5'}), R"("\200\&5")"},
        {bytes({200, 'x'}), R"("\200x")"},
        {bytes({233, 128}), R"("\233\128")"},
        {bytes({14, 'H'}), R"("\SO\&H")"},
        {bytes({14, 'I'}), R"("\SOI")"},
        {bytes({1, 'H'}), R"("\SOHH")"},
        {bytes({14}), R"("\SO")"},
        {"\xc3\xa9", R"("\195\169")"},
        {bytes({0, '1'}), R"("\NUL1")"},
    };
    for (const auto& c : cases) EXPECT_EQ(printed(c.text), c.printed) << c.printed;
}

TEST(LiteralPrint, CStringsPrintAsTexts) {
    EXPECT_EQ(printed("abc"), R"("abc")");
    const char* pointer = "x";
    EXPECT_EQ(printed(pointer), R"("x")");
    EXPECT_EQ(printed(std::string_view("y")), R"("y")");
    EXPECT_EQ(printed(true), "True");
    EXPECT_EQ(printed(false), "False");
}

TEST(LiteralPrint, Numbers) {
    EXPECT_EQ(printed(42), "42");
    EXPECT_EQ(printed(-7), "-7");
    EXPECT_EQ(printed(0), "0");
    EXPECT_EQ(printed(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808");
    EXPECT_EQ(printed(BigInt("-123456789012345678901234567890")), "-123456789012345678901234567890");
    EXPECT_EQ(printed(BigInt(0)), "0");
}

TEST(LiteralPrint, Compounds) {
    EXPECT_EQ(printed(std::vector<int>{1, 2, 3}), "[1,2,3]");
    EXPECT_EQ(printed(std::vector<int>{}), "[]");
    EXPECT_EQ(printed(std::vector<int>{-3}), "[-3]");
    EXPECT_EQ(printed(std::vector<Text>{"a", "b"}), R"(["a","b"])");
    EXPECT_EQ(printed(Pairs{{"a", "b"}}), R"([("a","b")])");
    EXPECT_EQ(printed(std::pair<Text, int>{"a", 1}), R"(("a",1))");
    EXPECT_EQ(printed(std::tuple<int, Text, bool>{1, "x", true}), R"((1,"x",True))");
    EXPECT_EQ(printed(std::tuple<int, std::optional<int>>{-1, -2}), "(-1,Just (-2))");
}

TEST(LiteralPrint, OptionalsParenthesizeNegativesOptionalsAndMaps) {
    EXPECT_EQ(printed(std::optional<Text>{}), "Nothing");
    EXPECT_EQ(printed(std::optional<Text>{"x"}), R"(Just "x")");
    EXPECT_EQ(printed(std::optional<std::vector<int>>{{1}}), "Just [1]");
    EXPECT_EQ(printed(std::optional<int>{-1}), "Just (-1)");
    EXPECT_EQ(printed(std::optional<int>{3}), "Just 3");
    EXPECT_EQ(printed(std::optional<BigInt>{BigInt(-5)}), "Just (-5)");
    EXPECT_EQ(printed(std::optional<std::optional<int>>{2}), "Just (Just 2)");
    EXPECT_EQ(printed(std::optional<std::optional<int>>{std::optional<int>{}}), "Just Nothing");
    EXPECT_EQ(printed(std::optional<TextMap>{TextMap{}}), "Just (fromList [])");
    EXPECT_EQ(printed(std::optional<std::pair<int, int>>{{-1, 2}}), "Just (-1,2)");
    EXPECT_EQ(printed(std::optional<Pairs>{Pairs{{"a", "1"}}}), R"(Just [("a","1")])");
}

TEST(LiteralPrint, MapsListKeysInByteOrder) {
    TextMap map;
    map["b"] = "2";
    map["a"] = "1";
    map["ab"] = "3";
    map["\xe9"] = "4";
    map["B"] = "5";
    EXPECT_EQ(printed(map), R"(fromList [("B","5"),("a","1"),("ab","3"),("b","2"),("\233","4")])");
    EXPECT_EQ(printed(TextMap{}), "fromList []");
    EXPECT_EQ(printed(std::map<std::string, int>{{"x", -1}}), R"(fromList [("x",-1)])");
}

TEST(LiteralPrint, Times) {
    UtcTime time = sys_days{2011y / June / 5} + 14h + 3min + 27s + 500ms;
    EXPECT_EQ(printed(time), "2011-06-05 14:03:27.5 UTC");
    EXPECT_EQ(printed(LocalTime{time, 120min, ""}), "2011-06-05 16:03:27.5 +0200");
    EXPECT_EQ(printed(std::optional<UtcTime>{time}), "Just 2011-06-05 14:03:27.5 UTC");
}

TEST(LiteralPrint, UrisWithoutQuotesAndPasswordsMasked) {
    struct Case {
        std::string uri;
        std::string printed;
    };
    const Case cases[] = {
        {"/charpane.php", "/charpane.php"},
        {"http://user:secret@host:80/a?b#c", "http://user:...@host:80/a?b#c"},
        {"http://user@host/", "http://user@host/"},
        {"http://user:@host/", "http://user:@host/"},
        {"http://host:8080/", "http://host:8080/"},
    };
    for (const auto& c : cases) EXPECT_EQ(printed(uriFromString(c.uri)), c.printed) << c.uri;
    EXPECT_EQ(printed(std::pair<Uri, std::optional<Pairs>>{uriFromString("/main.php"), {}}),
              "(/main.php,Nothing)");
}

}  // namespace
}  // namespace qg
