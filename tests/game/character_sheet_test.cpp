/*
 * Checks how table rows of the character sheet become facts and optional values. Numbers are facts
 * that throw when they are used, while the sign and path are plain optionals that are simply
 * empty. A repeated row counts as ambiguous throughout, and the first one is never taken.
 */
#include "game/character_sheet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "base/failure.h"
#include "fake_game.h"
#include "session/connection_exception.h"
#include "support/character_pages.h"

namespace qg {
namespace {

TEST(CharacterSheet, AscensionNumberIsTheCountShownPlusOne) {
    const std::string row =
        "<tr><td align=right><a href=\"x\">Ascensions:</a></td><td><b>1,234</b></td></tr>";
    // A page without the row means no ascensions yet, so the number is 1. With the row, 1,234
    // loses its comma and gives 1235.
    EXPECT_EQ(charsheetInfoFromPage("").ascensionNumber.get(), 1);
    EXPECT_EQ(charsheetInfoFromPage(row).ascensionNumber.get(), 1235);
    EXPECT_THROW(charsheetInfoFromPage(row + row).ascensionNumber.get(), UserError);
}

TEST(CharacterSheet, DaysComeFromOneOfTwoLayoutsOrFailTogether) {
    const std::string total = "<tr><td align=right>Days Played (total):</td><td><b>2,000</b></td></tr>";
    const std::string thisRun = "<tr><td align=right>Days Played (this run):</td><td><b>12</b></td></tr>";
    const std::string plain = "<tr><td align=right>Days Played:</td><td><b>1,000</b></td></tr>";
    const std::string others =
        "<tr><td align=right>Sign:</td><td><b>Mongoose</b></td></tr>"
        "<tr><td align=right>Path:</td><td><b>Teetotaler</b></td></tr>";
    // The days come either from a total row with a this-run row, or from one plain row that serves
    // as both: 1,000 gives 1000 twice. A mixture, half a pair or a doubled row gives neither, so a
    // total row alone does not even yield dayTotal.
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
        // The sign and path rows stand on every page, to show that failing days leave the other
        // values readable.
        CharsheetInfo sheet = charsheetInfoFromPage(c.rows + others);
        if (c.days) {
            EXPECT_EQ(sheet.dayTotal.get(), c.days->first);
            EXPECT_EQ(sheet.dayThisRun.get(), c.days->second);
        } else {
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
    // A doubled path empties only the path; the sign beside it is still read.
    EXPECT_EQ(charsheetInfoFromPage(sign + path + path).moonSign, "Wallaby");
}

TEST(CharacterSheet, IsFetchedAnewEveryTimeAndFailsWhenItCannotBeHad) {
    testing::FakeGame game;
    game.pages["/charsheet.php"] = {test::charsheetPage("4", "30", "3"), "/charsheet.php"};
    RefType ref = game.record();
    // The builder's first argument is the count shown, so 4 gives ascension 5.
    EXPECT_EQ(getCharsheetInfo(ref).ascensionNumber.get(), 5);
    EXPECT_EQ(getCharsheetInfo(ref).dayThisRun.get(), 3);
    EXPECT_EQ(game.asked, (std::vector<std::string>{"fetchPage /charsheet.php", "fetchPage /charsheet.php"}));

    game.pages["/charsheet.php"] = {"<html>Log in</html>", "/login.php"};
    EXPECT_THROW(getCharsheetInfo(ref), NotLoggedInException);
}

}  // namespace
}  // namespace qg
