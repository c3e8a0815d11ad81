/*
 * Checks that each fact of the character pane is read and fails on its own, and that the pane is
 * fetched again on every call. The parsing tests join the fragments below into pages, and the last
 * test goes through a FakeGame that records the addresses asked for.
 */
#include "game/character_pane.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/failure.h"
#include "fake_game.h"
#include "session/connection_exception.h"
#include "support/character_pages.h"

namespace qg {
namespace {

const std::string plainLink = R"(<a target=mainpane href="charsheet.php">Plain</a>)";
const std::string boldLink = R"(<a class=nounder target=mainpane href="charsheet.php"><b>Bold</b></a>)";
const std::string counts = "var turnsplayed = 12,345;\nvar turnsthisrun = 345;\nvar rollover = 1234;\n";

// A single plain link wins even beside a bold one. Two plain links are ambiguous, so the bold one
// is used, and two bold links leave no name. HTML entities in the name stay undecoded.
TEST(CharacterPane, NameFromThePlainLinkWhenItStandsAloneElseFromTheBoldOne) {
    struct Case {
        std::string page;
        std::optional<std::string> name;
    } cases[] = {
        {counts + plainLink + boldLink, "Plain"},
        {counts + plainLink + plainLink + boldLink, "Bold"},
        {counts + boldLink, "Bold"},
        {counts + boldLink + boldLink, std::nullopt},
        {counts, std::nullopt},
        {counts + R"(<a href="charsheet.php"><b>Jack &amp; Jill</b></a>)", "Jack &amp; Jill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CharpaneInfo pane = charpaneInfoFromPage(c.page);
        if (c.name)
            EXPECT_EQ(pane.charName.get(), *c.name);
        else
            EXPECT_THROW(pane.charName.get(), UserError);
        EXPECT_EQ(pane.turnsplayed.get(), 12345);  // the other facts read all the same
    }
}

TEST(CharacterPane, AMissingOrUnreadableNumberFailsOnlyItsOwnField) {
    // The value ,,, has only characters that the number pattern allows, but no digit is left once
    // the commas are dropped. The rollover line is absent, so there the match itself fails.
    CharpaneInfo pane = charpaneInfoFromPage("var turnsplayed = 1,000;\nvar turnsthisrun = ,,;\n" + boldLink);
    EXPECT_EQ(pane.charName.get(), "Bold");
    EXPECT_EQ(pane.turnsplayed.get(), 1000);
    EXPECT_THROW(pane.turnsthisrun.get(), Failure);
    try {
        pane.rollover.get();
        ADD_FAILURE() << "rollover read";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "user error (getMatchStr error: var rollover = ([0-9,]+);)");
    }
}

TEST(CharacterPane, IsFetchedAnewEveryTimeAndFailsWhenItCannotBeHad) {
    testing::FakeGame game;
    game.pages["/charpane.php"] = {test::charpanePage("Bob", "1,500", "500", "77"), "/charpane.php"};
    RefType ref = game.record();
    EXPECT_EQ(getCharpaneInfo(ref).rollover.get(), 77);
    EXPECT_EQ(getCharpaneInfo(ref).turnsplayed.get(), 1500);
    EXPECT_EQ(game.asked, (std::vector<std::string>{"fetchPage /charpane.php", "fetchPage /charpane.php"}));

    // The answer now comes from another path than the one asked for.
    game.pages["/charpane.php"] = {"<html>Log in</html>", "/login.php"};
    EXPECT_THROW(getCharpaneInfo(ref), NotLoggedInException);
}

}  // namespace
}  // namespace qg
