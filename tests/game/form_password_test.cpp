/*
 * Checks where the form password comes from and how the player lookup uses it. A record with a
 * loaded state answers from its session values, and one without a state fetches the character pane
 * on every call. The lookup puts the password into its command address, so a pane without a usable
 * hash makes the lookup fail too.
 */
#include "game/form_password.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/failure.h"
#include "fake_game.h"
#include "session/state_sets.h"
#include "support/character_pages.h"

namespace qg {
namespace {

using testing::FakeGame;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Setting stateRef is what makes the state count as loaded. The fetch lambdas keep a pointer to
// game, so game must outlive the record.
RefType withSession(FakeGame& game, StateMap session) {
    RefType ref = game.record();
    StateSets sets;
    sets.session = std::move(session);
    ref.stateRef = std::make_shared<StateHolder>(std::move(sets));
    return ref;
}

void setPane(FakeGame& game, std::string text) {
    game.pages["/charpane.php"] = {std::move(text), "/charpane.php"};
}

TEST(FormPassword, ALoadedStateGivesItsSessionValueWithoutAFetch) {
    FakeGame game;
    setPane(game, test::charpanePage("Bob", "10", "10", "1", "ffff"));
    CaptureStdout();
    EXPECT_EQ(getPwd(withSession(game, {{"pwd", "abc123"}})), "abc123");
    // A loaded state that lacks the password fails and does not fall back to the pane, although
    // the pane here offers ffff.
    EXPECT_THROW(getPwd(withSession(game, {{"character", "Bob"}})), UserError);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_TRUE(game.asked.empty());
}

TEST(FormPassword, WithoutStateThePaneIsFetchedOnEveryCall) {
    FakeGame game;
    setPane(game, test::charpanePage("Bob", "10", "10", "1", "0f1e2d"));
    RefType ref = game.record();
    CaptureStdout();
    EXPECT_EQ(getPwd(ref), "0f1e2d");
    EXPECT_EQ(getPwd(ref), "0f1e2d");
    EXPECT_EQ(GetCapturedStdout(), "Getting pwd from charpane...\nGetting pwd from charpane...\n");
    EXPECT_EQ(game.asked, (std::vector<std::string>{"fetchPage /charpane.php", "fetchPage /charpane.php"}));
}

TEST(FormPassword, APaneWithoutOneLowerCaseHashFailsWhenTheHashIsUsed) {
    FakeGame game;
    RefType ref = game.record();
    // The three panes show a hash with upper-case letters, no hash, and two hashes. The record
    // reads the table at each fetch, so one record serves them all.
    for (std::string pane :
         {test::charpanePage("Bob", "1", "1", "1", "0F1E"), std::string("no hash here"),
          test::charpanePage("Bob", "1", "1", "1") + test::charpanePage("Bob", "1", "1", "1")}) {
        setPane(game, pane);
        CaptureStdout();
        Fact<std::string> hash = fetchPwdHash(ref);  // the fetch itself succeeds
        // Ends the capture and drops the progress line, which is checked elsewhere.
        GetCapturedStdout();
        EXPECT_THROW(hash.get(), UserError);
        EXPECT_THROW(lookupPlayerId("Alice", ref), UserError);
    }
}

TEST(PlayerLookup, SendsTheWhoisCommandAndReadsASingleLink) {
    // The command is form-encoded: the slash becomes %2F and each space a plus sign.
    const std::string command = "/submitnewchat.php?pwd=abc&graf=%2Fwhois+Some+Body";
    const std::string link = R"(<a target=mainpane href="showplayer.php?who=%s">)";
    // Cuts the template at its placeholder, then puts back the closing quote and bracket lost with
    // it.
    auto linkTo = [&](std::string id) { return link.substr(0, link.find("%s")) + id + "\">"; };
    struct Case {
        std::string answer;
        std::optional<BigInt> id;
    } cases[] = {
        {"<font>" + linkTo("1234567") + "Some Body</a> (#1234567)</font>", BigInt(1234567)},
        {"<font>Unknown player</font>", std::nullopt},
        {linkTo("1") + linkTo("2"), std::nullopt},
        {linkTo("123456789012345678901234567890"), BigInt("123456789012345678901234567890")},
    };
    // Two links are ambiguous and give no id, just like none. The 30-digit id fits no 64-bit
    // integer, hence BigInt.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        FakeGame game;
        game.pages[command] = {c.answer, command};
        EXPECT_EQ(lookupPlayerId("Some Body", withSession(game, {{"pwd", "abc"}})), c.id);
        EXPECT_EQ(game.asked, std::vector<std::string>{"fetchPage " + command});
    }
}

}  // namespace
}  // namespace qg
