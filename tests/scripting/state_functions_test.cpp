// get_state and set_state on the request's state sets.
#include <gtest/gtest.h>

#include "script_fixture.h"

namespace qg::test {
namespace {

class StateFunctionsTest : public ScriptTest {
  protected:
    // The text of the error that the call raises, or "ran" when it returns.
    std::string errorOf(const std::string& call) {
        ScriptValues got = values("process", "local ok, e = pcall(function() " + call +
                                                 " end) "
                                                 "return ok and 'ran' or e");
        return got.empty() || !got[0] ? "" : *got[0];
    }
};

TEST_F(StateFunctionsTest, FightEntriesAreDayEntriesWithTheirPrefix) {
    loadState();
    EXPECT_EQ(
        values("process",
               "set_state('fight', 'x', 1) return get_state('fight', 'x'), get_state('day', 'fight.x')"),
        (ScriptValues{"1", "1"}));
    EXPECT_EQ(state().day, (StateMap{{"fight.x", "1"}}));
}

TEST_F(StateFunctionsTest, EachSetNameReachesItsOwnSet) {
    loadState();
    state().character = {{"c", "char"}};
    values("automate",
           "set_state('session', 's', 'a') set_state('ascension', 'a', 'b') set_state('day', 'd', 'c')");
    EXPECT_EQ(state().session, (StateMap{{"s", "a"}}));
    EXPECT_EQ(state().ascension, (StateMap{{"a", "b"}}));
    EXPECT_EQ(state().day, (StateMap{{"d", "c"}}));
    EXPECT_EQ(values("printer", "return get_state('character', 'c'), get_state('session', 'absent')"),
              (ScriptValues{"char", ""}));
}

TEST_F(StateFunctionsTest, AnEmptyValueRemovesTheEntry) {
    loadState();
    state().day = {{"d", "1"}, {"e", "2"}};
    EXPECT_EQ(values("process",
                     "set_state('day', 'd', '') set_state('day', 'never', '') return get_state('day', 'd')"),
              ScriptValues{""});
    EXPECT_EQ(state().day, (StateMap{{"e", "2"}}));
}

TEST_F(StateFunctionsTest, SetNamesOutsideTheTableAreRefused) {
    loadState();
    EXPECT_EQ(errorOf("get_state('Day', 'x')"), "user error (cannot read stateset \"Day\")");
    EXPECT_EQ(errorOf("get_state('request', 'x')"), "user error (cannot read stateset \"request\")");
    EXPECT_EQ(errorOf("set_state('character', 'x', '1')"),
              "user error (cannot write to stateset \"character\")");
    EXPECT_EQ(errorOf("set_state('a\"b\\n', 'x', '1')"),
              "user error (cannot write to stateset \"a\\\"b\\n\")");
    EXPECT_EQ(state(), StateSets{});
}

TEST_F(StateFunctionsTest, BeforeTheStateIsLoadedEveryCallFailsNamingTheEntry) {
    EXPECT_EQ(errorOf("get_state('nonsense', 'x')"),
              "user error (Error: Trying to get state \"x\" before state is available.)");
    EXPECT_EQ(errorOf("set_state('day', 'y', '1')"),
              "user error (Error: Trying to set state \"y\" before state is available.)");
    EXPECT_FALSE(ref_.stateRef->has_value());
}

}  // namespace
}  // namespace qg::test
