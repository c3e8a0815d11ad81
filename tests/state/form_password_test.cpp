/*
 * Checks where the form password comes from and how the player lookup uses it. With loaded state
 * it is the session's pwd entry; without state it is read from a freshly fetched character pane. A
 * fake game serves the pages and records each fetch, so the tests can tell the two sources apart.
 */
#include "state/form_password.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "state_fixture.h"

namespace qg {
namespace {

using test::bobCookie;
using test::FakeGame;

// Fills the holder that the request already has, which turns it from a request without state into
// one with state.
RefType withSession(FakeGame& game, StateMap session) {
    RefType ref = game.request(bobCookie);
    StateSets sets;
    sets.session = std::move(session);
    *ref.stateRef = sets;
    return ref;
}

TEST(FormPassword, ALoadedStateGivesItsSessionValueWithoutAFetch) {
    FakeGame game;
    // The pane offers a different hash, so a wrong source would show in the result as well as in
    // the fetch list.
    game.setPage("/charpane.php", test::charpanePage("Bob", "10", "10", "1", "ffff"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(getPwd(withSession(game, {{"pwd", "abc123"}})), "abc123");
    // Loaded state without the entry is an error; there is no fallback to the pane.
    EXPECT_THROW(getPwd(withSession(game, {{"character", "Bob"}})), UserError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(game.fetched().empty());
}

TEST(FormPassword, WithoutStateThePaneIsFetchedOnEveryCall) {
    FakeGame game;
    game.setPage("/charpane.php", test::charpanePage("Bob", "10", "10", "1", "0f1e2d"));
    RefType ref = game.request(bobCookie);
    testing::internal::CaptureStdout();
    EXPECT_EQ(getPwd(ref), "0f1e2d");
    // The first result is not kept: the second call prints its line and fetches again.
    EXPECT_EQ(getPwd(ref), "0f1e2d");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Getting pwd from charpane...\nGetting pwd from charpane...\n");
    EXPECT_EQ(game.fetchCount("/charpane.php"), 2);
}

TEST(FormPassword, APaneWithoutOneLowerCaseHashFailsWhenTheHashIsUsed) {
    FakeGame game;
    RefType ref = game.request(bobCookie);
    // The three panes cover a hash with capitals, no hash at all, and two matches, which are
    // refused because neither can be preferred.
    for (std::string pane :
         {test::charpanePage("Bob", "1", "1", "1", "0F1E"), std::string("no hash here"),
          test::charpanePage("Bob", "1", "1", "1") + test::charpanePage("Bob", "1", "1", "1")}) {
        game.setPage("/charpane.php", pane);
        testing::internal::CaptureStdout();
        // The result is a Fact, so a bad pane does not throw here; the error waits until the hash
        // is read.
        Fact<std::string> hash = fetchPwdHash(ref);  // the fetch itself succeeds
        testing::internal::GetCapturedStdout();
        EXPECT_THROW(hash.get(), UserError);
        // The lookup needs the hash for its own request, so the same error comes out of it.
        EXPECT_THROW(lookupPlayerId("Alice", ref), UserError);
    }
}

TEST(PlayerLookup, SendsTheWhoisCommandAndReadsASingleLink) {
    const std::string link = R"(<a target=mainpane href="showplayer.php?who=%s">)";
    // Puts the id where the %s stands and closes the tag by hand, dropping the rest of the
    // template.
    auto linkTo = [&](std::string id) { return link.substr(0, link.find("%s")) + id + "\">"; };
    // No link and two links both mean no player found, not an error. The 30-digit id exceeds any
    // 64-bit integer and must come back whole.
    struct Case {
        std::string answer;
        std::optional<BigInt> id;
    } cases[] = {
        {"<font>" + linkTo("1234567") + "Some Body</a> (#1234567)</font>", BigInt(1234567)},
        {"<font>Unknown player</font>", std::nullopt},
        {linkTo("1") + linkTo("2"), std::nullopt},
        {linkTo("123456789012345678901234567890"), BigInt("123456789012345678901234567890")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        FakeGame game;
        game.setPage("/submitnewchat.php", c.answer);
        EXPECT_EQ(lookupPlayerId("Some Body", withSession(game, {{"pwd", "abc"}})), c.id);
        // The command is form-encoded: the slash becomes %2F and the spaces become plus signs. The
        // list also proves that the password came from the state, since no pane was fetched.
        EXPECT_EQ(game.fetched(),
                  std::vector<std::string>{"/submitnewchat.php?pwd=abc&graf=%2Fwhois+Some+Body"});
    }
}

}  // namespace
}  // namespace qg
