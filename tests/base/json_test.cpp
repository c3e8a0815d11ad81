/*
 * Checks the JSON reader on what is easily lost: member order, raw and NUL bytes, the exact value
 * and type of numbers, and very deep nesting. parseJson refuses a number too large for a double;
 * readableJson takes such a text, puts a zero in the number's place and keeps its original digits
 * to be asked for by position.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace qg {
namespace {

TEST(Json, KeepsMemberOrderRepeatedNamesAndBytes) {
    // The middle piece is an ordinary literal because a raw one would hold the characters of \xff,
    // not the byte. These two bytes are not valid UTF-8 and must come through unchanged.
    auto document = parseJson(R"({"b":1,"a":"x\u00e9","b":2,"raw":")"
                              "\xff\xfe"
                              R"("})");
    ASSERT_TRUE(document);
    ASSERT_TRUE(isJsonObject(*document));
    std::vector<std::string> names;
    for (const auto& member : document->GetObject()) names.emplace_back(member.name.GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "b", "raw"}));
    EXPECT_EQ(jsonMember(*document, "b")->GetInt(), 1);  // the first of a repeated name
    EXPECT_EQ(jsonString(*jsonMember(*document, "a")), "x\xc3\xa9");
    EXPECT_EQ(jsonString(*jsonMember(*document, "raw")), "\xff\xfe");
    EXPECT_EQ(jsonMember(*document, "c"), nullptr);
    // The value is the number 1, and jsonString gives nothing for it rather than its digits.
    EXPECT_EQ(jsonString(*jsonMember(*document, "b")), std::nullopt);
}

TEST(Json, MembersAndStringsHoldingNulBytes) {
    auto document = parseJson(R"({"a\u0000b":"c\u0000d"})");
    ASSERT_TRUE(document);
    EXPECT_EQ(jsonMember(*document, "a"), nullptr);
    // The length is given because a view made from the bare literal would end at the NUL and look
    // for "a".
    const JsonValue* value = jsonMember(*document, std::string_view("a\0b", 3));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(jsonString(*value), std::string("c\0d", 3));
}

// Each number reads as the nearest double, or as the narrowest whole type that
// holds it; rapidjson's own full-precision reader gets some of these wrong.
TEST(Json, NumbersReadExactly) {
    struct Case {
        const char* text;
        double value;
    };
    // A number too small for a double becomes a zero that keeps its sign. Whole numbers just
    // outside the 64-bit types, such as 18446744073709551616, read as doubles. In the last row the
    // 1 stands 71 places after the point, and 300 - 71 gives 1e229.
    const Case doubles[] = {
        {"0e100", 0.0},
        {"-0.0E+40", -0.0},
        {"0.000000000000000000000000", 0.0},
        {"0.00e-30", 0.0},
        {"0.5e1", 5.0},
        {"1e-400", 0.0},
        {"-1e-99999999999999999999", -0.0},
        {"4.9e-324", 4.9406564584124654e-324},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"0.1", 0.1},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"-9223372036854775809", -9223372036854775808.0},
        {"18446744073709551616", 18446744073709551616.0},
        {"0.00000000000000000000000000000000000000000000000000000000000000000000001e300", 1e229},
    };
    for (const Case& c : doubles) {
        auto document = parseJson(c.text);
        ASSERT_TRUE(document) << c.text;
        EXPECT_TRUE(document->IsDouble()) << c.text;
        EXPECT_EQ(document->GetDouble(), c.value) << c.text;
        // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(document->GetDouble()), std::signbit(c.value)) << c.text;
    }
    auto whole = parseJson(
        "[0, -0, 4294967295, 4294967296, -2147483648, -2147483649, "
        "18446744073709551615, -9223372036854775808]");
    ASSERT_TRUE(whole);
    const auto& values = whole->GetArray();
    // Without a fraction or exponent, -0 is the whole number 0; "-0.0E+40" above stays a double.
    EXPECT_TRUE(values[0].IsInt() && values[1].IsInt() && values[1].GetInt() == 0);
    EXPECT_TRUE(values[2].IsUint() && !values[2].IsInt() && values[2].GetUint() == 4294967295u);
    EXPECT_TRUE(values[3].IsUint64() && !values[3].IsUint() && values[3].GetUint64() == 4294967296u);
    // Written as a difference because 2147483648 does not fit an int, so its negation would have a
    // wider type.
    EXPECT_TRUE(values[4].IsInt() && values[4].GetInt() == -2147483647 - 1);
    EXPECT_TRUE(values[5].IsInt64() && !values[5].IsInt() && values[5].GetInt64() == -2147483649);
    EXPECT_EQ(values[6].GetUint64(), 18446744073709551615u);
    EXPECT_EQ(values[7].GetInt64(), std::numeric_limits<std::int64_t>::min());
    // Two kinds are refused: malformed numbers such as "01" or "[0e]", and well-formed ones beyond
    // the largest double, about 1.798e308, such as "[1.8e308]", which do not become infinity.
    for (const char* bad : {"[00e5]", "[0.e5]", "[0e]", "[-0.0e+]", "[0e100", "1e400", "[9e308]", "-1e309",
                            "[1.8e308]", "01", "[1e+]"})
        EXPECT_FALSE(parseJson(bad)) << bad;
    // The escaped quote does not end the string, so the 0e100 after it is text and must not be
    // handled as a number.
    EXPECT_EQ(jsonString(*parseJson(R"(["a\"0e100"])")->GetArray().Begin()), "a\"0e100");
}

TEST(Json, OnlyOneWholeValue) {
    // Besides cut-off texts, this covers a second value after the first, trailing commas and a
    // bare line break inside a string.
    for (const char* bad : {"", "{", "{} {}", "[1,]", "{\"a\":1,}", "nul", "\"a\nb\""})
        EXPECT_FALSE(parseJson(bad)) << bad;
    EXPECT_TRUE(parseJson(" [1, 2] \n"));
    EXPECT_FALSE(isJsonObject(*parseJson("[1]")));
    EXPECT_EQ(jsonMember(*parseJson("[1]"), "a"), nullptr);
}

TEST(Json, DeepNestingIsNoCrash) {
    // Deep enough that a call per level could exhaust the stack, both while parsing and while the
    // document is destroyed.
    const std::size_t depth = 200000;
    std::string nested = std::string(depth, '[') + std::string(depth, ']');
    auto document = parseJson(nested);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->IsArray());
    // One closing bracket short: the depth must still be counted exactly.
    EXPECT_FALSE(parseJson(std::string(depth, '[') + std::string(depth - 1, ']')));
    std::string objects;
    for (std::size_t i = 0; i < depth; ++i) objects += "{\"a\":";
    objects += "1" + std::string(depth, '}');
    EXPECT_TRUE(parseJson(objects));
}

}  // namespace
}  // namespace qg

namespace qg {
namespace {

// Every number beyond a double's range stands as a zero of its width and is kept
// under its place among all the numbers, in reading order; texts in strings,
// escaped quotes included, are left alone.
TEST(ReadableJson, KeepsEachNumberBeyondADoublesRangeUnderItsPlace) {
    // The places are 0 for 1e400, 1 for 2, 2 for -1E999, 3 for 3e500, 4 for 1e-400 and 5 for the
    // 400 nines. The 1e400 inside the string takes no place; 1e-400 takes one but is not kept,
    // since it reads as zero.
    const std::string text =
        R"([1e400,2,"x\"1e400",-1E999,{"a":3e500,"b":1e-400},)" + std::string(400, '9') + "]";
    auto readable = readableJson(text);
    ASSERT_TRUE(readable);
    // Each zero is as wide as the number it replaces, so everything else keeps its offset.
    EXPECT_EQ(readable->text.size(), text.size());
    EXPECT_TRUE(parseJson(readable->text));
    EXPECT_EQ(readable->number(0, "0"), "1e400");
    // Nothing is kept for place 1, so the text passed in comes back.
    EXPECT_EQ(readable->number(1, "2"), "2");
    EXPECT_EQ(readable->number(2, "0"), "-1E999");
    EXPECT_EQ(readable->number(3, "0"), "3e500");
    EXPECT_EQ(readable->number(5, "0"), std::string(400, '9'));
    EXPECT_NE(readable->text.find(R"("x\"1e400")"), std::string::npos);
    for (const char* bad : {"[1e400e5]", "[1e400", "{\"a\":1e400 1}"}) EXPECT_FALSE(readableJson(bad)) << bad;
}

}  // namespace
}  // namespace qg
