#include <gtest/gtest.h>

#include <map>
#include <random>

#include "base/literal.h"

namespace qg {
namespace {

using namespace std::chrono;
using Text = std::string;
using Pairs = std::vector<std::pair<Text, Text>>;
using TextMap = std::map<Text, Text, std::less<>>;

TEST(LiteralRead, WholeNumbersStrictly) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"5", 5},
        {" 5", 5},
        {"\n\t 5", 5},
        {"5 ", {}},
        {"5\n", {}},
        {"", {}},
        {"-12", -12},
        {"007", 7},
        {"- 1", {}},
        {"+1", {}},
        {"1.5", {}},
        {"abc", {}},
        {"5x", {}},
        {"-", {}},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", {}},
        {"-9223372036854775808", INT64_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(readAsMaybe<std::int64_t>(c.text), c.value) << '"' << c.text << '"';
}

TEST(LiteralRead, BigNumbersHaveNoLimit) {
    EXPECT_EQ(readAsMaybe<BigInt>("123456789012345678901234567890"),
              BigInt("123456789012345678901234567890"));
    EXPECT_EQ(readAsMaybe<BigInt>("-0010"), BigInt(-10));  // leading zeros are decimal, not octal
    EXPECT_EQ(readAsMaybe<BigInt>("000"), BigInt(0));
    EXPECT_EQ(readAsMaybe<BigInt>("0x10"), std::nullopt);
}

TEST(LiteralRead, NumbersWithCommas) {
    EXPECT_EQ(readNumberWithCommas("1,234,567"), BigInt(1234567));
    EXPECT_EQ(readNumberWithCommas("0"), BigInt(0));
    EXPECT_EQ(readNumberWithCommas(",1,,2,"), BigInt(12));
    EXPECT_EQ(readNumberWithCommas("99,999,999,999,999,999,999"), BigInt("99999999999999999999"));
    for (std::string_view bad : {",", "", "1,2 ", "1.5", "x"})
        EXPECT_THROW(readNumberWithCommas(bad), Failure) << bad;
}

TEST(LiteralRead, ReadEReportsTheInputAndTheType) {
    EXPECT_EQ(read_e<std::int64_t>("42"), 42);
    try {
        read_e<std::int64_t>("abc");
        FAIL();
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), R"(read_e error: for type std::optional<std::int64_t>: ("abc",Nothing))");
        EXPECT_EQ(std::string(e.what()), "user error (" + e.message() + ")");
    }
}

TEST(LiteralRead, Texts) {
    struct Case {
        std::string_view text;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {R"("")", ""},
        {R"( "ab")", "ab"},
        {R"("a\"b\\c")", "a\"b\\c"},
        {R"("\a\b\t\n\v\f\r")", "\a\b\t\n\v\f\r"},
        {R"("\NUL\SOH\DEL\US")", std::string("\0\1\x7f\x1f", 4)},
        {R"("\SOH")", "\x01"},
        {R"("Don\'t")", "Don't"},
        {R"("\SO\&H")", "\x0eH"},
        {R"("\SOI")", "\x0eI"},
        {R"("\200\&5")",
         "\xc8"
         "5"},
        {R"("\2005")", "\xdf\x95"},  // the digits run on: character 2005, in UTF-8
        {R"("\&")", ""},
        {R"("\65\&\66")", "AB"},
        {R"("\8364")", "\xe2\x82\xac"},
        {R"("\233")", "\xe9"},
        {R"("\1114111")", "\xf4\x8f\xbf\xbf"},
        {R"("\1114112")", std::nullopt},
        {"\"raw\nbytes\xe9\"", "raw\nbytes\xe9"},
        {R"("\q")", std::nullopt},
        {R"("\')", std::nullopt},
        {R"("abc)", std::nullopt},
        {R"("\)", std::nullopt},
        {R"("a" )", std::nullopt},
        {R"(abc)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(readAsMaybe<std::string>(c.text), c.value) << c.text;
}

TEST(LiteralRead, TruthValues) {
    EXPECT_EQ(readAsMaybe<bool>("True"), true);
    EXPECT_EQ(readAsMaybe<bool>(" False"), false);
    EXPECT_EQ(readAsMaybe<bool>("true"), std::nullopt);
    EXPECT_EQ(readAsMaybe<bool>("Truely"), std::nullopt);
}

TEST(LiteralRead, ListsTuplesAndOptionals) {
    EXPECT_EQ(readAsMaybe<std::vector<int>>("[1,2,3]"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(readAsMaybe<std::vector<int>>(" [ 1 ,\n2 ] "), std::nullopt);
    EXPECT_EQ(readAsMaybe<std::vector<int>>(" [ 1 ,\n2 ]"), (std::vector<int>{1, 2}));
    EXPECT_EQ(readAsMaybe<std::vector<int>>("[]"), std::vector<int>{});
    EXPECT_EQ(readAsMaybe<std::vector<int>>("[1,]"), std::nullopt);
    EXPECT_EQ(readAsMaybe<std::vector<int>>("[,]"), std::nullopt);
    EXPECT_EQ(readAsMaybe<std::vector<int>>("[1"), std::nullopt);
    EXPECT_EQ(readAsMaybe<Pairs>(R"([("a","b"),("c","d")])"), (Pairs{{"a", "b"}, {"c", "d"}}));
    EXPECT_EQ((readAsMaybe<std::tuple<int, Text, bool>>(R"((1,"x",True))")),
              (std::tuple<int, Text, bool>{1, "x", true}));
    EXPECT_EQ((readAsMaybe<std::tuple<int, int>>("(1,2,3)")), std::nullopt);
    EXPECT_EQ((readAsMaybe<std::tuple<int, int, int>>("(1,2)")), std::nullopt);

    using MaybeInt = std::optional<int>;
    auto nothing = readAsMaybe<MaybeInt>("Nothing");
    ASSERT_TRUE(nothing.has_value());
    EXPECT_FALSE(nothing->has_value());
    EXPECT_EQ(readAsMaybe<MaybeInt>("Just 3"), MaybeInt{3});
    EXPECT_EQ(readAsMaybe<MaybeInt>("Just (-3)"), MaybeInt{-3});
    EXPECT_EQ(readAsMaybe<MaybeInt>("Just ( ( 3 ) )"), std::nullopt);
    EXPECT_EQ(readAsMaybe<MaybeInt>("Just3"), std::nullopt);
    EXPECT_EQ(readAsMaybe<MaybeInt>("Justice"), std::nullopt);
    EXPECT_EQ(readAsMaybe<MaybeInt>("Nothing "), std::nullopt);
    EXPECT_EQ(readAsMaybe<std::optional<MaybeInt>>("Just (Just 2)"), std::optional<MaybeInt>{2});
    auto justNothing = readAsMaybe<std::optional<MaybeInt>>("Just Nothing");
    ASSERT_TRUE(justNothing && *justNothing);
    EXPECT_FALSE(justNothing->value().has_value());
    EXPECT_EQ(readAsMaybe<std::optional<Text>>(R"(Just"x")"), std::optional<Text>{"x"});
    EXPECT_EQ((readAsMaybe<std::optional<std::pair<int, int>>>("Just (-1,2)")), (std::pair<int, int>{-1, 2}));
    EXPECT_EQ((readAsMaybe<std::optional<std::pair<int, int>>>("Just ((1,2))")), (std::pair<int, int>{1, 2}));
    EXPECT_EQ(readAsMaybe<std::optional<TextMap>>("Just (fromList [])"), TextMap{});
}

TEST(LiteralRead, MapsTakeAnyOrderAndTheLaterOfTwoKeys) {
    auto map = readAsMaybe<TextMap>(R"(fromList [("b","1"),("a","2"),("b","3")])");
    EXPECT_EQ(map, (TextMap{{"a", "2"}, {"b", "3"}}));
    EXPECT_EQ(readAsMaybe<TextMap>("fromList []"), TextMap{});
    EXPECT_EQ(readAsMaybe<TextMap>("fromList[]"), TextMap{});
    EXPECT_EQ(readAsMaybe<TextMap>("fromListx []"), std::nullopt);
    EXPECT_EQ(readAsMaybe<TextMap>("[]"), std::nullopt);
    EXPECT_EQ((readAsMaybe<std::map<Text, Text>>(R"(fromList [("k","v")])")),
              (std::map<Text, Text>{{"k", "v"}}));
}

TEST(LiteralRead, UtcTimes) {
    UtcTime time = sys_days{2011y / June / 5} + 14h + 3min + 27s + 521093800ns;
    EXPECT_EQ(readAsMaybe<UtcTime>("2011-06-05 14:03:27.5210938 UTC"), time);
    EXPECT_EQ(readAsMaybe<UtcTime>("2011-06-05 14:03:27 UTC"), sys_days{2011y / June / 5} + 14h + 3min + 27s);
    EXPECT_EQ(readAsMaybe<UtcTime>("2011-06-05 14:03:27.000000000001 UTC"),
              sys_days{2011y / June / 5} + 14h + 3min + 27s);
    for (std::string_view bad :
         {"2011-06-05 14:03:27. UTC", "2011-06-05 14:03:27.0000000000001 UTC", "2011-02-30 14:03:27 UTC",
          "2011-06-05 24:00:00 UTC", "2011-06-05 14:03:27", "2011-06-05 14:03:27 +0200",
          "11-06-05 14:03:27 UTC", "9999-01-01 00:00:00 UTC", "2011-06-05 14:03:27 UTC "})
        EXPECT_EQ(readAsMaybe<UtcTime>(bad), std::nullopt) << bad;
    auto record = readAsMaybe<std::pair<Text, UtcTime>>(R"(("quillgate/1",2011-06-05 14:03:27.5210938 UTC))");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->second, time);
}

TEST(LiteralRead, AFileMayBeginWithAByteOrderMarkAndEndInWhiteSpace) {
    const std::string map = R"(fromList [("a","1")])";
    for (const std::string& good : {map, map + "\n", map + "\r\n", map + "\n\n", map + " \t\r\n\r\n",
                                    "\xef\xbb\xbf" + map + "\r\n", " \n" + map})
        EXPECT_EQ(readAsMaybeFromFile<TextMap>(good), (TextMap{{"a", "1"}})) << good;
    for (const std::string& bad : {std::string("\n"), std::string("\xef\xbb\xbf"), map + "\n" + map,
                                   map + "x", "\xef\xbb" + map, "\xef\xbb\xbf\xef\xbb\xbf" + map})
        EXPECT_EQ(readAsMaybeFromFile<TextMap>(bad), std::nullopt) << bad;
    EXPECT_EQ(readAsMaybe<TextMap>(map + "\n"), std::nullopt);
}

// Any byte string, and any map of them, reads back as printed.
TEST(LiteralRead, RandomByteStringsSurvivePrintingAndReading) {
    std::mt19937 random(20110605);
    std::uniform_int_distribution<int> length(0, 40), byte(0, 255), pick(0, 9);
    const std::string_view tricky = "H0123456789\"\\&";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int i = length(random); i > 0; --i)
            text += pick(random) < 3 ? tricky[static_cast<std::size_t>(byte(random)) % tricky.size()]
                                     : static_cast<char>(byte(random));
        std::string form = printed(text);
        for (char c : form) ASSERT_TRUE(c >= 32 && c < 127) << form;
        ASSERT_EQ(readAsMaybe<std::string>(form), text) << form;

        TextMap map{{text, text + "x"}, {"k", text}};
        ASSERT_EQ(readAsMaybe<TextMap>(printed(map)), map);
    }
}

TEST(LiteralRead, CompoundValuesReadBackAsPrinted) {
    using Entry = std::tuple<std::optional<Pairs>, std::vector<std::optional<BigInt>>, TextMap, bool>;
    Entry entry{Pairs{{"a\n", "\xff"}},
                {BigInt(-1), std::nullopt, BigInt("100000000000000000000")},
                TextMap{{"x", "y"}},
                false};
    EXPECT_EQ(readAsMaybe<Entry>(printed(entry)), entry);
    std::optional<std::optional<TextMap>> nested = std::optional<TextMap>{TextMap{{"a", "b"}}};
    EXPECT_EQ(printed(nested), R"(Just (Just (fromList [("a","b")])))");
    EXPECT_EQ(readAsMaybe<decltype(nested)>(printed(nested)), nested);
}

}  // namespace
}  // namespace qg
