#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qg {
namespace {

TEST(Json, KeepsMemberOrderRepeatedNamesAndBytes) {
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
    EXPECT_EQ(jsonString(*jsonMember(*document, "b")), std::nullopt);
}

TEST(Json, MembersAndStringsHoldingNulBytes) {
    auto document = parseJson(R"({"a\u0000b":"c\u0000d"})");
    ASSERT_TRUE(document);
    EXPECT_EQ(jsonMember(*document, "a"), nullptr);
    const JsonValue* value = jsonMember(*document, std::string_view("a\0b", 3));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(jsonString(*value), std::string("c\0d", 3));
}

// rapidjson 1.1 on its own reads each of these zeros as some other number.
TEST(Json, ZerosWithAFractionOrAnExponentReadAsZero) {
    auto document =
        parseJson(R"([0e100, -0.0E+40, 0.000000000000000000000000, 0.00e-30, "a\"0e100", 0.5e1, 0])");
    ASSERT_TRUE(document);
    const auto& values = document->GetArray();
    for (unsigned i : {0u, 1u, 2u, 3u}) {
        EXPECT_TRUE(values[i].IsDouble()) << i;
        EXPECT_EQ(values[i].GetDouble(), 0.0) << i;
    }
    EXPECT_TRUE(std::signbit(values[1].GetDouble()));
    EXPECT_EQ(jsonString(values[4]), "a\"0e100");
    EXPECT_EQ(values[5].GetDouble(), 5.0);
    EXPECT_TRUE(values[6].IsInt());
    for (const char* malformed : {"[00e5]", "[0.e5]", "[0e]", "[-0.0e+]", "[0e100"})
        EXPECT_FALSE(parseJson(malformed)) << malformed;
    EXPECT_EQ(jsonString(*parseJson("\"0e100\"", JsonNumbers::asText)), "0e100");
}

TEST(Json, NumbersAsTextKeepTheirDigits) {
    const char* text = R"({"id":123456789012345678901234567890,"x":1.10})";
    auto asNumbers = parseJson(text);
    ASSERT_TRUE(asNumbers);
    EXPECT_TRUE(jsonMember(*asNumbers, "id")->IsNumber());
    auto asText = parseJson(text, JsonNumbers::asText);
    ASSERT_TRUE(asText);
    EXPECT_EQ(jsonString(*jsonMember(*asText, "id")), "123456789012345678901234567890");
    EXPECT_EQ(jsonString(*jsonMember(*asText, "x")), "1.10");
}

TEST(Json, OnlyOneWholeValue) {
    for (const char* bad : {"", "{", "{} {}", "[1,]", "{\"a\":1,}", "nul", "\"a\nb\""})
        EXPECT_FALSE(parseJson(bad)) << bad;
    EXPECT_TRUE(parseJson(" [1, 2] \n"));
    EXPECT_FALSE(isJsonObject(*parseJson("[1]")));
    EXPECT_EQ(jsonMember(*parseJson("[1]"), "a"), nullptr);
}

TEST(Json, DeepNestingIsNoCrash) {
    const std::size_t depth = 200000;
    std::string nested = std::string(depth, '[') + std::string(depth, ']');
    auto document = parseJson(nested);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->IsArray());
    EXPECT_FALSE(parseJson(std::string(depth, '[') + std::string(depth - 1, ']')));
    std::string objects;
    for (std::size_t i = 0; i < depth; ++i) objects += "{\"a\":";
    objects += "1" + std::string(depth, '}');
    EXPECT_TRUE(parseJson(objects));
}

}  // namespace
}  // namespace qg
