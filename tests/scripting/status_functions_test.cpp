// The game status functions and the program's own facts: the API status and
// inventory of the request, one item's API record, whether state is loaded,
// and the running and latest versions.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "script_fixture.h"
#include "support/console_capture.h"

namespace qg::test {
namespace {

class StatusFunctionsTest : public ScriptTest {
  protected:
    ScriptValues quietly(const std::string& kind, const std::string& source) {
        ConsoleCapture console;
        ScriptValues got = values(kind, source);
        console.text();
        return got;
    }
};

const std::string itemAddress =
    "/api.php?what=item&for=quillgate+2.21b-testing-pellam-3+by+Ostrel&format=json&id=";

TEST_F(StatusFunctionsTest, TheStatusMemberBecomesATable) {
    apiStatus_ =
        R"({"status": {"name": "Bob", "level": 5, "effects": [["Ode", 3]], "pvp": null}, "inventory": {}})";
    EXPECT_EQ(values("process",
                     "local s = get_status_info() "
                     "return s.name, s.level, s.effects[1][1], s.effects[1][2], tostring(s.pvp)"),
              (ScriptValues{"Bob", "5", "Ode", "3", "nil"}));
    std::vector<std::string> log = luaLog();
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
              (std::vector<std::string>{"get_status_info", "runluafunction get_status_info"}));
}

TEST_F(StatusFunctionsTest, InventoryCountsAreIntegersByItemId) {
    apiStatus_ = R"({"status": 1, "inventory": {"12": 5, "7": "3", "9": 2.5, "10": 3.5}})";
    EXPECT_EQ(values("whenever",
                     "local c = get_inventory_counts() local n = 0 for _ in pairs(c) do n = n + 1 end "
                     "return n, c[12], c[7], c[9], c[10], c['12']"),
              (ScriptValues{"4", "5", "3", "2", "4", std::nullopt}));
    apiStatus_ = R"({"status": 1, "inventory": {}})";
    EXPECT_EQ(values("whenever", "return next(get_inventory_counts())"), ScriptValues{std::nullopt});
}

TEST_F(StatusFunctionsTest, AStatusOfTheWrongShapeFailsTheCall) {
    struct Case {
        const char* status;
        const char* call;
        std::string message;
    };
    const Case cases[] = {
        {"<html>", "get_status_info", "the API status is not a JSON object"},
        {"[1]", "get_inventory_counts", "the API status is not a JSON object"},
        {R"({"inventory": {}})", "get_status_info", "the API status has no \"status\""},
        {R"({"status": 1})", "get_inventory_counts", "the API status has no \"inventory\""},
        {R"({"status": 1, "inventory": []})", "get_inventory_counts",
         "the API's \"inventory\" is not an object"},
        {R"({"status": 1, "inventory": {"x": 1}})", "get_inventory_counts",
         "user error (read_e error: for type std::optional<std::int64_t>: (\"x\",Nothing))"},
        {R"({"status": 1, "inventory": {"1": "many"}})", "get_inventory_counts",
         "user error (read_e error: for type std::optional<std::int64_t>: (\"many\",Nothing))"},
        {R"({"status": 1, "inventory": {"1": [[1]]}})", "get_inventory_counts",
         "user error (read_e error: for type std::optional<std::int64_t>: (\"[[1]]\",Nothing))"},
    };
    for (const Case& c : cases) {
        apiStatus_ = c.status;
        ScriptValues got = quietly("process", std::string("return select(2, pcall(") + c.call + "))");
        EXPECT_EQ(got, ScriptValues{c.message}) << c.status;
    }
    EXPECT_EQ(luaLog().size(), std::size(cases)) << "only the runs' own lines";
}

TEST_F(StatusFunctionsTest, AStatusNestedTwoHundredThousandDeepIsHandedOverWhole) {
    const int depth = 200000;
    apiStatus_ = "{\"status\": " + std::string(depth, '[') + "7" + std::string(depth, ']') +
                 ", \"inventory\": {\"1\": " + std::string(depth, '[') + std::string(depth, ']') + "}}";
    ScriptValues got =
        quietly("process",
                "local v, n = get_status_info(), 0 while type(v) == 'table' do v = v[1] n = n + 1 end "
                "return n, v, select(2, pcall(get_inventory_counts))");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::to_string(depth));
    EXPECT_EQ(got[1], "7");
    const std::string unread = "user error (read_e error: for type std::optional<std::int64_t>: (\"" +
                               std::string(depth, '[') + std::string(depth, ']') + "\",Nothing))";
    EXPECT_TRUE(got[2] == unread) << "the reader's message on the whole count";
}

TEST_F(StatusFunctionsTest, AnItemsRecordIsAskedForOnEveryCallWithAUsableId) {
    setPage("/api.php", R"({"id": 25, "name": "spooky sapling"})");
    EXPECT_EQ(values("automate",
                     "local a = get_api_itemid_info('25') local b = get_api_itemid_info(25) "
                     "return a.name, b.id, select('#', get_api_itemid_info()), "
                     "select('#', get_api_itemid_info({})), select('#', get_api_itemid_info('abc'))"),
              (ScriptValues{"spooky sapling", "25", "0", "0", "0"}));
    EXPECT_EQ(asked_, (std::vector<std::string>{"fetchPageDirect " + itemAddress + "25",
                                                "fetchPageDirect " + itemAddress + "25"}));
}

TEST_F(StatusFunctionsTest, AnItemAnswerThatIsNotJsonIsShownAndFailsTheCall) {
    setPage("/api.php", "<html>maintenance</html>");
    ConsoleCapture console;
    ScriptValues got = values("intercept", "return select(2, pcall(get_api_itemid_info, 1))");
    std::string shown = console.text();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(contains(shown, "API item returned:\n  ===\n\n<html>maintenance</html>\n\n  ===\n\n"))
        << shown;
    EXPECT_TRUE(contains(shown, "lua error: ")) << shown;
}

TEST_F(StatusFunctionsTest, CanReadStateSaysWhetherTheStateIsLoaded) {
    EXPECT_EQ(values("whenever", "return can_read_state()"), ScriptValues{"no"});
    loadState();
    EXPECT_EQ(values("whenever", "return can_read_state()"), ScriptValues{"yes"});
}

TEST_F(StatusFunctionsTest, TheVersionsAreTheRunningTagAndTheDownloadedName) {
    ::setenv("QUILLGATE_LATEST_VERSION", "http://versions.example/latest", 1);
    latestVersionText_ = " v3.0-beta \n";
    EXPECT_EQ(values("printer", "return get_current_quillgate_version(), get_latest_quillgate_version()"),
              (ScriptValues{"v2.21b-testing-pellam-3", "v3.0-beta"}));
    latestVersionText_ = "<html>not found</html>";
    EXPECT_EQ(values("printer", "return get_latest_quillgate_version()"), ScriptValues{"?"});
    EXPECT_EQ(downloads_,
              (std::vector<std::string>{"http://versions.example/latest", "http://versions.example/latest"}));
    ::unsetenv("QUILLGATE_LATEST_VERSION");
    ScriptValues failed = values("printer", "return pcall(get_latest_quillgate_version)");
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_TRUE(contains(*failed[1], "QUILLGATE_LATEST_VERSION")) << *failed[1];
}

}  // namespace
}  // namespace qg::test
