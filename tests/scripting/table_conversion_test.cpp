// Lua tables from host values and params tables from Lua, straight on a Lua
// state, and parse_table_string through a script.
#include "scripting/table_conversion.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/json.h"
#include "base/literal.h"
#include "lua/api.h"
#include "lua/state.h"
#include "script_fixture.h"
#include "support/console_capture.h"

namespace qg::test {
namespace {

class TableConversionTest : public ::testing::Test {
  protected:
    TableConversionTest() { lua::openlibs(L); }

    // Runs the chunk; its results stay on the stack.
    void run(const std::string& chunk) {
        ASSERT_EQ(lua::loadstring(L, chunk), 0) << lua::tostring(L, -1);
        ASSERT_EQ(lua::call(L, 0, lua::multret), 0) << lua::tostring(L, -1);
    }

    // readParamsTable of the table that the chunk returns, inside a protected call.
    FormParams params(const std::string& chunk) {
        run("return " + chunk);
        return readParamsTable(L, lua::gettop(L));
    }

    std::string paramsFailure(const std::string& chunk) {
        try {
            params(chunk);
        } catch (const UserError& e) {
            return e.message();
        }
        return "read";
    }

    // Makes the value on top the global "v" and gives what the chunk returns as text.
    std::string inspect(const std::string& chunk) {
        lua::setglobal(L, "v");
        lua::settop(L, 0);
        run(chunk);
        return lua::tostring(L, -1);
    }

    lua::LuaState owner = lua::newstate();
    lua_State* L = owner.get();
};

TEST_F(TableConversionTest, AParamsTableIsReadInKeyOrderUpToTheFirstGap) {
    EXPECT_EQ(params("{ {key='a', value='1'}, {key='b', value='2'} }"), (FormParams{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(params("{ [1] = {key='a', value='1'}, [3] = {key='b', value='2'} }"), (FormParams{{"a", "1"}}));
    EXPECT_EQ(params("{ a = '1' }"), FormParams{});
    EXPECT_EQ(params("{ {key='a', value='1', note='x'}, {key='a', value='2'} }"),
              (FormParams{{"a", "1"}, {"a", "2"}}));
}

TEST_F(TableConversionTest, AParamsTableOfTheWrongShapeIsRefused) {
    EXPECT_EQ(paramsFailure("{ 'a' }"), "Wrong types for params table");
    EXPECT_EQ(paramsFailure("{ {key='a', value=1} }"),
              "Table keys/values are not strings: (TSTRING,TNUMBER)");
    EXPECT_EQ(paramsFailure("{ {'a', '1'} }"), "Table keys/values are not strings: (TNUMBER,TSTRING)");
    EXPECT_EQ(paramsFailure("{ {key='a', value='1', extra={}} }"),
              "Table keys/values are not strings: (TSTRING,TTABLE)");
    EXPECT_EQ(paramsFailure("{ {key='a'} }"), "key or value missing from param table");
}

TEST_F(TableConversionTest, TheListPushersBuildNumberedAndNamedTables) {
    pushStringList(L, {"x", "y"});
    EXPECT_EQ(inspect("return #v .. v[1] .. v[2]"), "2xy");
    pushStringPairs(L, {{"a", "1"}, {"a", "2"}, {"b", std::string("\0z", 2)}});
    EXPECT_EQ(inspect("return v.a .. #v.b"), "22");
    pushStringList(L, {});
    EXPECT_EQ(inspect("return type(v) .. tostring(next(v))"), "tablenil");
}

TEST_F(TableConversionTest, JsonValuesBecomeLuaValues) {
    auto push = [&](const std::string& json) {
        auto document = parseJson(json);
        ASSERT_TRUE(document) << json;
        pushJsonValue(L, *document);
    };
    push("[\"a\", 2.5, true, null, {\"k\": [1]}]");
    EXPECT_EQ(
        inspect("return v[1] .. v[2] .. tostring(v[3]) .. tostring(v[4]) .. v[5].k[1] .. tostring(v[6])"),
        "a2.5truenil1nil");
    push("{\"a\": 1, \"n\": null, \"a\": 2, \"\": \"e\"}");
    EXPECT_EQ(inspect("local keys = 0 for _ in pairs(v) do keys = keys + 1 end "
                      "return keys .. v.a .. tostring(v.n) .. v['']"),
              "22nile");
    push("2");
    EXPECT_EQ(inspect("return type(v) .. v"), "number2");
    push("null");
    EXPECT_EQ(inspect("return type(v)"), "nil");
    push("123456789012345678901234567890");
    EXPECT_EQ(inspect("return string.format('%.0f', v)"), "123456789012345677877719597056");
}

TEST_F(TableConversionTest, JsonNestedTwoHundredThousandDeepStaysOnAShortStack) {
    const int depth = 200000;
    std::string json = std::string(depth, '[') + "\"bottom\"" + std::string(depth, ']');
    auto document = parseJson(json);
    ASSERT_TRUE(document);
    int before = lua::gettop(L);
    pushJsonValue(L, *document);
    EXPECT_EQ(lua::gettop(L), before + 1);
    EXPECT_EQ(inspect("local n = 0 while type(v) == 'table' do v = v[1] n = n + 1 end return n .. v"),
              std::to_string(depth) + "bottom");
}

// parse_table_string through scripts.
class ParseTableStringTest : public ScriptTest {};

TEST_F(ParseTableStringTest, APrintedListBecomesSourceOfItsParamsTable) {
    EXPECT_EQ(values("process", "return parse_table_string('[]')"), ScriptValues{"return {  }"});
    EXPECT_EQ(values("process", "return parse_table_string(params)",
                     {{"params", "[(\"a\",\"1\"),(\"b\",\"x y\")]"}}),
              ScriptValues{
                  "return { [1] = { key = \"a\", value = \"1\" }, [2] = { key = \"b\", value = \"x y\" } }"});
    EXPECT_EQ(values("process",
                     "local t = loadstring(parse_table_string(params))() "
                     "return #t, t[1].key, t[1].value, make_href('/p', t)",
                     {{"params", "[(\"a\",\"1\"),(\"b\",\"2\")]"}}),
              (ScriptValues{"2", "a", "1", "/p?a=1&b=2"}));
}

TEST_F(ParseTableStringTest, EveryByteComesBackFromTheSourceAsItWas) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    // A digit after each escaped byte, and an "H" after SO, as the printed form has to mark them.
    std::string tricky = std::string(
        "\x01"
        "2\x0eH\x80"
        "1\\\"&",
        9);
    std::string list = printed(FormParams{{all, tricky}, {"name", all}});
    EXPECT_EQ(values("process",
                     "local t = loadstring(parse_table_string(params))() "
                     "return t[1].key, t[1].value, t[2].value, #t",
                     {{"params", list}}),
              (ScriptValues{all, tricky, all, "2"}));
}

TEST_F(ParseTableStringTest, AnythingButOnePrintedListGivesTheEmptyTextAndAConsoleLine) {
    ConsoleCapture console;
    ScriptValues got = values("process",
                              "return parse_table_string('[]\\n'), parse_table_string('[(\"pwd\",\"abc\")'), "
                              "parse_table_string(5)");
    std::string shown = console.text();
    EXPECT_EQ(got, (ScriptValues{"", "", ""}));
    EXPECT_EQ(shown,
              "parse_table_string error: \"[]\\n\"\n"
              "parse_table_string error: \"[(\\\"pwd\\\",\\\"***\\\")\"\n"
              "parse_table_string error: \"5\"\n");
}

}  // namespace
}  // namespace qg::test
