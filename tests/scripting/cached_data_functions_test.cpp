// The data-cache functions: what each hands a script from its file, the item
// list that a game session keeps, and the failures of missing or bad files.
#include <gtest/gtest.h>

#include "script_fixture.h"
#include "support/console_capture.h"

namespace qg::test {
namespace {

// Runs short Lua scripts against cache files written just before and compares what they return as
// texts. A test places a file with writeCache, then calls values or quietly to run a script that
// reads it. The fixture's request record lasts for the whole test, so an item list loaded by one
// run still serves the next, until a test empties itemCacheRef to stand for a new session.
// Expected failures are caught by pcall inside the script, so the run itself succeeds and the
// error text comes back as a plain result.
class CachedDataFunctionsTest : public ScriptTest {
  protected:
    // For scripts whose caught failures may still print: the console text is captured and dropped,
    // as these tests judge the returned values alone.
    ScriptValues quietly(const std::string& source) {
        ConsoleCapture console;
        ScriptValues got = values("process", source);
        console.text();
        return got;
    }
};

// The third record is built to collide with the first. It has the same name, and its first id,
// 4294967298, is 2^32 + 2, which wraps to 2. The later record wins in both lookups, and of its two
// id pairs the last one fills the table, so asking for id 2 gives a table whose id is "9".
const std::string items =
    "[[(\"name\",\"seal tooth\"),(\"id\",\"2\")],"
    "[(\"name\",\"Orcish Frat House blueprints\"),(\"id\",\"12\"),(\"fullness\",\"1\")],"
    "[(\"name\",\"seal tooth\"),(\"id\",\"4294967298\"),(\"id\",\"9\")]]";

TEST_F(CachedDataFunctionsTest, ItemsAreFoundByNameOrIdAsTablesOfTheirPairs) {
    writeCache("items", items);
    // An id may be given as text or as a number: '12' and 12.0 reach the same record. The values
    // inside the table stay strings, whatever the argument was.
    EXPECT_EQ(values("process",
                     "local i = get_item_data_by_id('12') "
                     "return i.name, i.id, type(i.id), i.fullness, get_item_data_by_name('seal tooth').id, "
                     "  get_item_data_by_id(2).id, get_item_data_by_id(12.0).name"),
              (ScriptValues{"Orcish Frat House blueprints", "12", "string", "1", "9", "9",
                            "Orcish Frat House blueprints"}));
}

TEST_F(CachedDataFunctionsTest, UnusableArgumentsAndUnknownItemsGiveNoResult) {
    // select('#', ...) counts results, so 0 tells an empty return from a returned nil, which would
    // count as 1. No items file exists at this point, so a lookup that tried to load one would
    // raise an error instead.
    EXPECT_EQ(values("process",
                     "return select('#', get_item_data_by_name()), select('#', get_item_data_by_name({})), "
                     "select('#', get_item_data_by_name(true)), select('#', get_item_data_by_id('abc'))"),
              (ScriptValues{"0", "0", "0", "0"}));
    EXPECT_FALSE(ref_.sessionData.itemCacheRef->get()) << "an unusable argument loads nothing";
    // The number 123 finds the item whose name is the text "123". Id 6 is a usable argument that
    // no record carries, and that too gives no result.
    writeCache("items", "[[(\"name\",\"123\"),(\"id\",\"5\")]]");
    EXPECT_EQ(values("process", "return get_item_data_by_name(123).id, select('#', get_item_data_by_id(6))"),
              (ScriptValues{"5", "0"}));
}

TEST_F(CachedDataFunctionsTest, TheSessionKeepsTheItemListItLoadedFirst) {
    // select(2, pcall(...)) drops the leading false and leaves the error text as the only result.
    EXPECT_EQ(quietly("return select(2, pcall(get_item_data_by_id, 2))"),
              ScriptValues{"cannot open " + settings_.cacheFolder + "/items: there is no such file"});
    EXPECT_FALSE(ref_.sessionData.itemCacheRef->get()) << "a missing file stores nothing";
    writeCache("items", items);
    EXPECT_EQ(values("process", "return get_item_data_by_id(2).name"), ScriptValues{"seal tooth"});
    // The file now holds an empty list, yet the lookup below still finds the item, because it
    // answers from the list kept in itemCacheRef.
    writeCache("items", "[]");
    EXPECT_EQ(values("process", "return get_item_data_by_id(2).name"), ScriptValues{"seal tooth"});
}

TEST_F(CachedDataFunctionsTest, ARecordWithoutANameFailsOnlyTheLookupsByName) {
    // Both wanted records are present: 'b' names the second and 2 is the id of the first. Each
    // lookup fails all the same, because the other record lacks what that kind of lookup needs.
    writeCache("items", "[[(\"id\",\"2\")],[(\"name\",\"b\"),(\"id\",\"x\")]]");
    ScriptValues got = quietly(
        "local a, e = pcall(get_item_data_by_name, 'b') "
        "local b, f = pcall(get_item_data_by_id, 2) "
        "return tostring(a), e, tostring(b), f");
    EXPECT_EQ(got, (ScriptValues{"false", "an item record of the data file items has no \"name\"", "false",
                                 "an item record of the data file items has no whole-number \"id\""}));
    writeCache("items", "[[(\"name\",\"a\"),(\"id\",\"2\")]]");
    EXPECT_EQ(quietly("return select(2, pcall(get_item_data_by_name, 'a'))"),
              ScriptValues{"an item record of the data file items has no \"name\""})
        << "the stored list keeps failing for the session";

    ref_.sessionData.itemCacheRef->set(std::nullopt);  // a new game session
    // With a name but no id, the same list serves the lookup by name and fails the one by id.
    writeCache("items", "[[(\"name\",\"a\")]]");
    EXPECT_EQ(quietly("return get_item_data_by_name('a').name, select(2, pcall(get_item_data_by_id, 1))"),
              (ScriptValues{"a", "an item record of the data file items has no whole-number \"id\""}));
}

TEST_F(CachedDataFunctionsTest, AnItemsTextThatDoesNotReadFailsEveryLookupForTheSession) {
    const std::string lookups =
        "return select(2, pcall(get_item_data_by_name, 'a')), select(2, pcall(get_item_data_by_id, 2))";
    const std::string failed = "the data file items does not hold a list of item records";
    // The outer closing bracket is missing. Unlike a missing file, which stores nothing, a text
    // that does not read leaves a failure that lasts until the holder is emptied.
    writeCache("items", "[[(\"name\",\"a\"),(\"id\",\"2\")]");
    EXPECT_EQ(quietly(lookups), (ScriptValues{failed, failed}));
    writeCache("items", "[[(\"name\",\"a\"),(\"id\",\"2\")]]");
    EXPECT_EQ(quietly(lookups), (ScriptValues{failed, failed})) << "the repaired file is not read again";

    ref_.sessionData.itemCacheRef->set(std::nullopt);  // a new game session
    EXPECT_EQ(values("process", "return get_item_data_by_name('a').id, get_item_data_by_id(2).name"),
              (ScriptValues{"2", "a"}));
}

TEST_F(CachedDataFunctionsTest, TheListFilesBecomeNumberedTables) {
    writeCache("faxbot-monsterlist", "[[(\"name\",\"Blooper\"),(\"command\",\"blooper\")],[]]");
    writeCache("semirares", "[\"All The Rave\",\"Yo Ho Ho\"]");
    // Items become a set: the ids are the keys and true is the value. 4294967300 is 2^32 + 4 and
    // so turns up under key 4.
    writeCache("pulverize-groups", "[(\"Twinkly\",[3,4294967300]),(\"Worthless\",[])]");
    // Two records share choice number 123, with their pairs in opposite order. The later one
    // replaces the earlier, leaving one spoiler, "c", under the number 123 and nothing under the
    // text '123'.
    writeCache("choice-spoilers",
               "[[(\"choice number\",\"123\"),(\"spoilers\",\"[\\\"a\\\",\\\"b\\\"]\")],"
               "[(\"spoilers\",\"[\\\"c\\\"]\"),(\"choice number\",\"123\")]]");
    EXPECT_EQ(values("process",
                     "local f, s, p, c = get_faxbot_monsterlist(), get_semirare_encounters(), "
                     "  get_pulverize_groups(), get_fallback_choicespoilers() "
                     "return #f, f[1].name, f[1].command, type(f[2]), #s, s[2], "
                     "  #p, p[1].label, tostring(p[1].items[3]), tostring(p[1].items[4]), next(p[2].items), "
                     "  c[123][1], c['123'], #c[123]"),
              (ScriptValues{"2", "Blooper", "blooper", "table", "2", "Yo Ho Ho", "2", "Twinkly", "true",
                            "true", std::nullopt, "c", std::nullopt, "1"}));
}

TEST_F(CachedDataFunctionsTest, EmptyListsGiveEmptyTablesAndUpdatesAreSeenAtTheNextCall) {
    for (const char* name : {"faxbot-monsterlist", "semirares", "pulverize-groups", "choice-spoilers"})
        writeCache(name, "[]");
    // next gives nil for an empty table but raises an error when it is handed no table, so four
    // nils prove that four tables came back.
    EXPECT_EQ(values("process",
                     "return next(get_faxbot_monsterlist()), next(get_semirare_encounters()), "
                     "next(get_pulverize_groups()), next(get_fallback_choicespoilers())"),
              (ScriptValues{std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    writeCache("semirares", "[\"Yo Ho Ho\"]");
    EXPECT_EQ(values("process", "return get_semirare_encounters()[1]"), ScriptValues{"Yo Ho Ho"});
}

TEST_F(CachedDataFunctionsTest, AMissingOrUnreadableFileFailsTheCall) {
    // The line break after the list is enough to make the file unreadable: the list must be the
    // whole text.
    writeCache("semirares", "[\"a\"]\n");
    // The first record is complete, but the second has no spoilers, and that fails the whole call.
    writeCache("choice-spoilers",
               "[[(\"choice number\",\"1\"),(\"spoilers\",\"[]\")],[(\"choice number\",\"2\")]]");
    ScriptValues got = quietly(
        "local function e(f) return select(2, pcall(f)) end "
        "return e(get_faxbot_monsterlist), e(get_semirare_encounters), e(get_fallback_choicespoilers), "
        "e(get_recipes)");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(*got[0], "cannot open " + settings_.cacheFolder + "/faxbot-monsterlist: there is no such file");
    EXPECT_EQ(*got[1], "the data file semirares does not hold a list of texts");
    EXPECT_EQ(*got[2], "a record of the data file choice-spoilers lacks \"choice number\" or \"spoilers\"");
    EXPECT_EQ(*got[3], "cannot open " + settings_.cacheFolder + "/recipes: there is no such file");
    EXPECT_EQ(luaLog().size(), 1u) << "a failed call writes no line";
}

TEST_F(CachedDataFunctionsTest, RecipesAreTheFilesTextAndEachCallIsTimed) {
    writeCache("recipes", "[(\"a\",[])]\n");
    writeCache("semirares", "[]");
    EXPECT_EQ(values("printer", "get_semirare_encounters() return get_recipes()"),
              ScriptValues{"[(\"a\",[])]\n"});
    std::vector<std::string> log = luaLog();
    // The first line belongs to the run itself and is skipped. get_semirare_encounters leaves two
    // lines, get_recipes just one.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
              (std::vector<std::string>{"get_semirare_encounters", "runluafunction get_semirare_encounters",
                                        "get_recipes"}));
}

}  // namespace
}  // namespace qg::test
