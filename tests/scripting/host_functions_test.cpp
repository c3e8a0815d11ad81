// Which host functions each kind of script gets, and how a call of one ends:
// its script-log line, its console line and the Lua error of a failure.
#include <gtest/gtest.h>

#include <sstream>

#include "script_fixture.h"
#include "support/console_capture.h"

namespace qg::test {
namespace {

// Checks the host functions from the script's side: which names each kind of script finds in _G,
// and what a call leaves in the script log, on the console and in the Lua error. Raw functions
// such as make_href print a failure on the console even when the script catches it, while typed
// ones such as get_state reject bad arguments without printing. Each test runs a small script
// through the fixture's values and then reads the captured console or luaLog.
class HostFunctionsTest : public ScriptTest {};

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> list;
    std::istringstream in(text);
    for (std::string word; in >> word;) list.push_back(word);
    return list;
}

// Every host function, in registration order.
const std::vector<std::string> everyFunction = words(
    "make_href get_semirare_encounters get_inventory_counts get_status_info get_item_data_by_id "
    "get_item_data_by_name get_fallback_choicespoilers get_pulverize_groups get_faxbot_monsterlist "
    "get_current_quillgate_version get_latest_quillgate_version can_read_state parse_table_string "
    "get_recipes "
    "set_state get_state submit_page get_api_itemid_info reset_fight_state get_character_name get_player_id "
    "set_chat_state get_chat_state quillgate_debug_print");

TEST_F(HostFunctionsTest, EachKindGetsTheCommonFunctionsAndItsOwn) {
    // The first 14 names, up to get_recipes, are common to all kinds. A common function added to
    // the list must go into this front part, and the 14 must grow with it.
    const std::vector<std::string> common(everyFunction.begin(), everyFunction.begin() + 14);
    // The debug function is common too but is registered last, so it is appended after the kind's
    // own names. Those must keep the order of everyFunction, because the script below walks that
    // list.
    auto with = [&](std::vector<std::string> own) {
        std::vector<std::string> names = common;
        names.insert(names.end(), own.begin(), own.end());
        names.push_back("quillgate_debug_print");
        return names;
    };
    const std::map<std::string, std::vector<std::string>> expected{
        {"process", with({"set_state", "get_state", "reset_fight_state"})},
        {"printer", with({"get_state", "reset_fight_state"})},
        {"whenever", with({"get_character_name", "get_player_id", "set_chat_state", "get_chat_state"})},
        {"automate", with({"set_state", "get_state", "submit_page", "get_api_itemid_info"})},
        {"intercept", with({"set_state", "get_state", "submit_page", "get_api_itemid_info"})},
    };
    // Builds a Lua loop that returns "type name" for each listed name that is set in _G. The comma
    // left after the last name is legal in a Lua table. The functions show up as userdata, not as
    // type function.
    std::string listing = "local found = {} for _, name in ipairs{";
    for (const auto& name : everyFunction) listing += "'" + name + "',";
    listing +=
        "} do if _G[name] ~= nil then found[#found + 1] = type(_G[name]) .. ' ' .. name end end "
        "return unpack(found)";
    for (const auto& [kind, names] : expected) {
        ScriptValues wanted;
        for (const auto& name : names) wanted.push_back("userdata " + name);
        EXPECT_EQ(values(kind, listing), wanted) << kind;
    }
}

TEST_F(HostFunctionsTest, AFunctionOfAnotherKindIsAnOrdinaryNilCallError) {
    // The call sits inside a function because pcall(submit_page) would be given nil and its error
    // would not name the global. Only the end of the message is compared, since Lua puts the
    // script's place in front.
    ScriptValues got =
        values("printer", "return select(2, pcall(function() return submit_page('GET', '/x') end))");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]->ends_with(":1: attempt to call global 'submit_page' (a nil value)")) << *got[0];
}

TEST_F(HostFunctionsTest, ARawFunctionLogsEachCallThatReturns) {
    EXPECT_EQ(values("process", "return make_href('/a')"), ScriptValues{"/a"});
    std::vector<std::string> log = luaLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "runluafunction make_href");
}

TEST_F(HostFunctionsTest, ARawFunctionThatFailsShowsItOnTheConsoleAndRaisesItsText) {
    ConsoleCapture console;
    // pcall catches the error and the script goes on, yet the console line is still written.
    ScriptValues got = values("process", "local ok, e = pcall(make_href) return tostring(ok), e, 'went on'");
    std::string shown = console.text();
    EXPECT_EQ(got, (ScriptValues{"false", "user error (Not enough parameters to make_href)", "went on"}));
    EXPECT_EQ(shown, "lua error: user error (Not enough parameters to make_href)\n");
    EXPECT_EQ(luaLog().size(), 1u);  // the run's own line only
}

TEST_F(HostFunctionsTest, ATypedFunctionChecksItsArgumentsBeforeItsBodyRuns) {
    loadState();
    ConsoleCapture console;
    // Numbers pass as strings: the value set under 7 is read back under '7' as "8". The last line
    // relies on set_state running before get_state within the return list.
    ScriptValues got = values("process",
                              "local _, a = pcall(get_state, 'day') "
                              "local _, b = pcall(set_state, 'day', 'x', {}) "
                              "local _, c = pcall(quillgate_debug_print) "
                              "return a, b, c, set_state('day', 7, 8), get_state('day', '7')");
    std::string shown = console.text();
    EXPECT_EQ(got,
              (ScriptValues{"bad argument #2 to '?' (string expected, got no value)",
                            "bad argument #3 to '?' (string expected, got table)",
                            "bad argument #1 to '?' (string expected, got no value)", std::nullopt, "8"}));
    EXPECT_EQ(shown, "");
}

TEST_F(HostFunctionsTest, DebugPrintWritesItsTextToTheScriptLog) {
    // The number is logged as text, and the pwd value is masked up to the next &, leaving b=1
    // readable.
    values("whenever", "quillgate_debug_print(42) quillgate_debug_print('see /a.php?pwd=secret&b=1')");
    std::vector<std::string> log = luaLog();
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
              (std::vector<std::string>{"quillgate_debug_print: 42",
                                        "quillgate_debug_print: see /a.php?pwd=***&b=1"}));
}

TEST_F(HostFunctionsTest, ResetFightStateEmptiesTheFightEntriesOfTheDay) {
    loadState();
    // "fights" shares the letters but lacks the dot, so it must survive: the entries removed are
    // those that start with "fight.".
    state().day = {{"fight.round", "3"}, {"fights", "2"}};
    EXPECT_EQ(values("printer", "return reset_fight_state()"), ScriptValues{std::nullopt});
    EXPECT_EQ(state().day, (StateMap{{"fights", "2"}}));

    *ref_.stateRef = std::nullopt;
    // With the holder emptied, the call fails with this plain text, without the "user error"
    // wrapping that raw functions give.
    EXPECT_EQ(values("process", "return select(2, pcall(reset_fight_state))"),
              ScriptValues{"state is not loaded"});
}

}  // namespace
}  // namespace qg::test
