/*
 * Checks the facts read from the character pane and the character sheet, first by parsing page
 * text directly and then by fetching pages from a fake game. Most fields are Facts, so a part that
 * cannot be read throws when that field is read and leaves the others usable. Sign and path are
 * plain optionals instead and are simply absent. A recurring rule is that an element found twice
 * counts as unreadable, because there is no telling which one is right.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/failure.h"
#include "session/connection_exception.h"
#include "state/character_pane.h"
#include "state/character_sheet.h"
#include "state_fixture.h"

namespace qg {
namespace {

// The two link forms differ in the bold tag around the name, and the parser tries them separately.
const std::string plainLink = R"(<a target=mainpane href="charsheet.php">Plain</a>)";
const std::string boldLink = R"(<a class=nounder target=mainpane href="charsheet.php"><b>Bold</b></a>)";
// Numbers carry thousands separators, so 12,345 must be read as 12345.
const std::string counts = "var turnsplayed = 12,345;\nvar turnsthisrun = 345;\nvar rollover = 1234;\n";

TEST(CharacterPane, NameFromThePlainLinkWhenItStandsAloneElseFromTheBoldOne) {
    // A doubled plain link is passed over in favour of the bold one, but a doubled bold link
    // leaves no name. The last case shows that HTML entities in a name are kept as written.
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
        // Parsing succeeds even without a name; the error appears when charName is read.
        CharpaneInfo pane = charpaneInfoFromPage(c.page);
        if (c.name)
            EXPECT_EQ(pane.charName.get(), *c.name);
        else
            EXPECT_THROW(pane.charName.get(), UserError);
        EXPECT_EQ(pane.turnsplayed.get(), 12345);  // the other facts read all the same
    }
}

TEST(CharacterPane, AMissingOrUnreadableNumberFailsOnlyItsOwnField) {
    // The text ",,"  fits the pattern of digits and commas but holds no number, so it fails at
    // conversion. The rollover line is missing, so that field fails at matching.
    CharpaneInfo pane = charpaneInfoFromPage("var turnsplayed = 1,000;\nvar turnsthisrun = ,,;\n" + boldLink);
    EXPECT_EQ(pane.charName.get(), "Bold");
    EXPECT_EQ(pane.turnsplayed.get(), 1000);
    EXPECT_THROW(pane.turnsthisrun.get(), Failure);
    try {
        pane.rollover.get();
        ADD_FAILURE() << "rollover read";
    } catch (const UserError& e) {
        // The message carries the pattern that was searched for, so changing the pattern changes
        // this text too.
        EXPECT_STREQ(e.what(), "user error (getMatchStr error: var rollover = ([0-9,]+);)");
    }
}

TEST(CharacterSheet, AscensionNumberIsTheCountShownPlusOne) {
    const std::string row =
        "<tr><td align=right><a href=\"x\">Ascensions:</a></td><td><b>1,234</b></td></tr>";
    // Without the row the count is taken as zero, which makes this the first ascension.
    EXPECT_EQ(charsheetInfoFromPage("").ascensionNumber.get(), 1);
    // The separator is dropped before adding: 1,234 becomes 1234, plus one gives 1235.
    EXPECT_EQ(charsheetInfoFromPage(row).ascensionNumber.get(), 1235);
    // A missing row has a meaning, but a doubled one does not, so it fails instead of giving 1.
    EXPECT_THROW(charsheetInfoFromPage(row + row).ascensionNumber.get(), UserError);
}

TEST(CharacterSheet, DaysComeFromOneOfTwoLayoutsOrFailTogether) {
    const std::string total = "<tr><td align=right>Days Played (total):</td><td><b>2,000</b></td></tr>";
    const std::string thisRun = "<tr><td align=right>Days Played (this run):</td><td><b>12</b></td></tr>";
    const std::string plain = "<tr><td align=right>Days Played:</td><td><b>1,000</b></td></tr>";
    const std::string others =
        "<tr><td align=right>Sign:</td><td><b>Mongoose</b></td></tr>"
        "<tr><td align=right>Path:</td><td><b>Teetotaler</b></td></tr>";
    // The layout with two rows gives 2000 and 12; the one with a single row gives 1000 for both
    // values. Half of the first layout, both layouts at once, or a doubled row match neither.
    struct Case {
        std::string rows;
        std::optional<std::pair<int, int>> days;  // total, this run
    } cases[] = {
        {total + thisRun, std::pair{2000, 12}},
        {plain, std::pair{1000, 1000}},
        {total + thisRun + plain, std::nullopt},
        {total, std::nullopt},
        {thisRun, std::nullopt},
        {plain + plain, std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Sign and path rows follow in each case, to show that unreadable days do not spoil them.
        CharsheetInfo sheet = charsheetInfoFromPage(c.rows + others);
        if (c.days) {
            EXPECT_EQ(sheet.dayTotal.get(), c.days->first);
            EXPECT_EQ(sheet.dayThisRun.get(), c.days->second);
        } else {
            // Both fields fail even when one of the rows was there, so a caller does not get a
            // total without its matching run.
            EXPECT_THROW(sheet.dayTotal.get(), UserError);
            EXPECT_THROW(sheet.dayThisRun.get(), UserError);
        }
        EXPECT_EQ(sheet.ascensionNumber.get(), 1);
        EXPECT_EQ(sheet.moonSign, "Mongoose");
        EXPECT_EQ(sheet.path, "Teetotaler");
    }
}

TEST(CharacterSheet, SignAndPathAreAbsentUnlessExactlyOneRowShowsThem) {
    const std::string sign = "<tr><td align=right>Sign:</td><td><b>Wallaby</b></td></tr>";
    const std::string path = "<tr><td align=right>Path:</td><td><b>Oxygenarian</b></td></tr>";
    EXPECT_EQ(charsheetInfoFromPage("").moonSign, std::nullopt);
    EXPECT_EQ(charsheetInfoFromPage(sign + sign).moonSign, std::nullopt);
    EXPECT_EQ(charsheetInfoFromPage(path + path).path, std::nullopt);
    // The doubled path does not affect the sign, which is judged by its own row.
    EXPECT_EQ(charsheetInfoFromPage(sign + path + path).moonSign, "Wallaby");
}

TEST(PageFacts, FetchTheirPageEveryTimeAndFailWhenItCannotBeHad) {
    test::FakeGame game;
    game.setPage("/charpane.php", test::charpanePage("Bob", "1,500", "500", "77"));
    game.setPage("/charsheet.php", test::charsheetPage("4", "30", "3"));
    RefType ref = game.request(test::bobCookie);
    EXPECT_EQ(getCharpaneInfo(ref).rollover.get(), 77);
    // Asking for another field of the same pane fetches it again, which gives the two pane entries
    // in the list below.
    EXPECT_EQ(getCharpaneInfo(ref).turnsplayed.get(), 1500);
    EXPECT_EQ(getCharsheetInfo(ref).ascensionNumber.get(), 5);
    EXPECT_EQ(game.fetched(), (std::vector<std::string>{"/charpane.php", "/charpane.php", "/charsheet.php"}));

    // This game has no pages set. Here the call itself throws, unlike a bad page, whose error
    // waits in the field.
    test::FakeGame loggedOut;
    RefType expired = loggedOut.request(test::bobCookie);
    EXPECT_THROW(getCharpaneInfo(expired), NotLoggedInException);
    EXPECT_THROW(getCharsheetInfo(expired), NotLoggedInException);
}

}  // namespace
}  // namespace qg
