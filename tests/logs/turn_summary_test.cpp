/*
 * Checks the turn summary through both of its outputs, the place table that summarizeTurns prints
 * to standard output and the lines it returns, and checks adventureIdOf by itself. One helper
 * builds the log records and another runs the summary with its printed text captured. Most tests
 * walk a table of cases, each with a label that a failing comparison prints. The name and link in
 * a record feed the place table, and the same names then label the turns in the returned lines.
 */
#include "logs/turn_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"

namespace qg {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// The default name and link give a record an entry that matches no page used in these cases, so a
// case spells them out just where the naming of a turn matters. The link stays plain text while
// the page address is parsed here, which lets a test pass in a link that cannot be parsed.
LogRecord record(int turns, std::string url, std::optional<FormParams> params = std::nullopt,
                 std::string name = "Somewhere", std::string link = "place.php?whichplace=somewhere") {
    return {turns, uriFromString(url), std::move(params), {std::move(name), std::move(link)}};
}

// The place table is captured and thrown away so that it does not mix with the test runner's own
// output.
std::vector<std::string> summary(const std::vector<LogRecord>& records) {
    CaptureStdout();
    auto lines = summarizeTurns(records);
    GetCapturedStdout();
    return lines;
}

using Lines = std::vector<std::string>;

TEST(TurnSummary, ThePlaceTableGoesToTheConsoleWithoutRepeatsAndTheHiddenCityLast) {
    struct Case {
        const char* what;
        std::vector<LogRecord> records;
        std::string console;
    };
    // Links are resolved before they are compared: "hiddencity.php" and "/hiddencity.php" collapse
    // into one entry, and "/../shore.php?x=1" becomes "/shore.php?x=1". The closing hidden city
    // entry is added without that check, so a log that names the place itself shows it twice.
    // Quotes inside a name are printed with a backslash.
    const std::vector<Case> cases = {
        {"no records", {}, "lastadvstuff:\n  (/hiddencity.php,\"The Hidden City\")\n"},
        {"links resolved against the root, a repeat left out",
         {record(1, "/main.php", std::nullopt, "Spooky \"Forest\"", "adventure.php?snarfblat=15"),
          record(2, "/main.php", std::nullopt, "Spooky \"Forest\"", "adventure.php?snarfblat=15"),
          record(3, "/main.php", std::nullopt, "Beach", "/../shore.php?x=1")},
         "lastadvstuff:\n"
         "  (/adventure.php?snarfblat=15,\"Spooky \\\"Forest\\\"\")\n"
         "  (/shore.php?x=1,\"Beach\")\n"
         "  (/hiddencity.php,\"The Hidden City\")\n"},
        {"the hidden city even when a record named it",
         {record(1, "/main.php", std::nullopt, "The Hidden City", "hiddencity.php"),
          record(2, "/main.php", std::nullopt, "The Hidden City", "/hiddencity.php")},
         "lastadvstuff:\n"
         "  (/hiddencity.php,\"The Hidden City\")\n"
         "  (/hiddencity.php,\"The Hidden City\")\n"},
    };
    for (const auto& c : cases) {
        CaptureStdout();
        summarizeTurns(c.records);
        EXPECT_EQ(GetCapturedStdout(), c.console) << c.what;
    }
}

// Each log goes on for one turn after those it shows: its final turn is never shown.
TEST(TurnSummary, LinesForRunsOfTurns) {
    // A line's number is the record's turn count plus one. In the bookkeeping case the counts 10
    // and 12 are shown and 11 has fight pages alone, so the line reads 11-13 and the dropped turn
    // does not split it.
    struct Case {
        const char* what;
        std::vector<LogRecord> records;
        Lines lines;
    };
    // An adventure page is named by its id: "snarfblat=16x&adv=99" counts as 16 and joins the
    // Crypt run, while "snarfblat=crypt&adv=16" has no id, because an unreadable snarfblat does
    // not fall back to adv. Other pages compare paths and the first entry wins, so a record's own
    // hidden city name beats the built-in one at the end of the table. Turns without a name show
    // their address and parameters, and differing parameters split the run.
    const std::vector<Case> cases = {
        {"no records", {}, {}},
        {"one turn group is the final turn and shows nothing",
         {record(5, "/adventure.php?snarfblat=15"), record(5, "/fight.php")},
         {}},
        {"a turn is shown under its newest page that is no bookkeeping",
         {record(9, "/adventure.php?snarfblat=15", std::nullopt, "Forest", "adventure.php?snarfblat=15"),
          record(9, "/fight.php"), record(9, "/charpane.php"), record(10, "/main.php")},
         {"[10] Forest"}},
        {"a turn of bookkeeping pages only neither shows nor splits a run",
         {record(10, "/adventure.php?snarfblat=15", std::nullopt, "Forest", "adventure.php?snarfblat=15"),
          record(11, "/fight.php"), record(11, "/fight.php"), record(12, "/adventure.php?snarfblat=15"),
          record(13, "/main.php")},
         {"[11-13] Forest"}},
        {"consecutive turns at one place make one line",
         {record(3, "/adventure.php?snarfblat=15", std::nullopt, "Forest", "adventure.php?snarfblat=15"),
          record(4, "/adventure.php?snarfblat=15"), record(5, "/adventure.php?snarfblat=15"),
          record(6, "/main.php")},
         {"[4-6] Forest"}},
        {"adventure pages are matched by their adventure id",
         {record(1, "/adventure.php", FormParams{{"snarfblat", "15"}}, "Forest",
                 "adventure.php?snarfblat=15"),
          record(2, "/adventure.php?adv=16", std::nullopt, "Crypt", "adventure.php?snarfblat=16"),
          record(3, "/adventure.php?snarfblat=16x&adv=99"),
          record(4, "/adventure.php?snarfblat=crypt&adv=16"), record(5, "/adventure.php?other=16"),
          record(6, "/main.php")},
         {"[2] Forest", "[3-4] Crypt", "[5] /adventure.php?snarfblat=crypt&adv=16 ???    Nothing -- ???",
          "[6] /adventure.php?other=16 ???    Nothing -- ???"}},
        {"main page turns are never named",
         {record(7, "/main.php", std::nullopt, "Main", "main.php"), record(8, "/account.php")},
         {"[8] /main.php ???    Nothing -- ???"}},
        {"other pages take the first name with the same path, whatever the queries",
         {record(1, "/hiddencity.php?which=3", std::nullopt, "Shore", "shore.php?a=1"),
          record(2, "/shore.php?b=2", std::nullopt, "Other shore", "/shore.php?c=3"), record(3, "/main.php")},
         {"[2] The Hidden City", "[3] Shore"}},
        {"an earlier entry for the hidden city wins",
         {record(1, "/hiddencity.php", std::nullopt, "A Hidden City", "hiddencity.php?x=1"),
          record(2, "/main.php")},
         {"[2] A Hidden City"}},
        {"two adventure ids with one name make one run",
         {record(1, "/adventure.php?snarfblat=1", std::nullopt, "Twin", "adventure.php?snarfblat=1"),
          record(2, "/adventure.php?snarfblat=2", std::nullopt, "Twin", "adventure.php?snarfblat=2"),
          record(3, "/main.php")},
         {"[2-3] Twin"}},
        {"unnamed turns with other parameters make two lines",
         {record(1, "/inv_use.php", FormParams{{"whichitem", "1"}}),
          record(2, "/inv_use.php", FormParams{{"whichitem", "2"}}),
          record(3, "/inv_use.php", FormParams{{"whichitem", "2"}}), record(4, "/main.php")},
         {"[2] /inv_use.php ???    Just [(\"whichitem\",\"1\")] -- ???",
          "[3-4] /inv_use.php ???    Just [(\"whichitem\",\"2\")] -- ???"}},
    };
    for (const auto& c : cases) EXPECT_EQ(summary(c.records), c.lines) << c.what;
}

TEST(TurnSummary, ALinkThatIsNoUriFailsAfterTheEntriesBeforeIt) {
    std::vector<LogRecord> records = {
        record(1, "/main.php", std::nullopt, "Good", "good.php"),
        record(2, "/main.php", std::nullopt, "Bad", "bad link.php"),
    };
    // Captured here and not through the helper, because the text printed before the exception is
    // what the test needs.
    CaptureStdout();
    EXPECT_THROW(summarizeTurns(records), Failure);
    // The heading and the first entry are already out when the second link fails, so entries are
    // printed as they are resolved. The closing hidden city entry is not reached.
    EXPECT_EQ(GetCapturedStdout(), "lastadvstuff:\n  (/good.php,\"Good\")\n");
}

TEST(TurnSummary, AdventureIds) {
    struct Case {
        std::string url;
        FormParams extra;
        // Empty means that the page has no readable id. The big integer lets the thirty-digit case
        // keep its exact value.
        std::optional<BigInt> id;
    };
    // A snarfblat among the form parameters beats an adv in the address, giving 8 and not 7. Of
    // two snarfblat values the first decides, even when it is unreadable. "%2015abc" decodes to a
    // space followed by "15abc"; the space is skipped and reading stops at the first letter,
    // giving 15.
    const std::vector<Case> cases = {
        {"/adventure.php?snarfblat=15", {}, BigInt(15)},
        {"/adventure.php?snarfblat=%2015abc", {}, BigInt(15)},
        {"/adventure.php?adv=7", {{"snarfblat", "8"}}, BigInt(8)},
        {"/adventure.php?snarfblat=x&snarfblat=9", {}, std::nullopt},
        {"/adventure.php",
         {{"adv", "123456789012345678901234567890"}},
         BigInt("123456789012345678901234567890")},
        {"/adventure.php?snarfblat=010", {}, BigInt(10)},  // decimal, not octal
        {"/adventure.php?snarfblat=08", {}, BigInt(8)},
        {"/adventure.php?snarfblat=-007x", {}, BigInt(-7)},
        {"/adventure.php?adv=", {}, std::nullopt},
        {"/adventure.php", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(adventureIdOf(uriFromString(c.url), c.extra), c.id) << c.url;
}

}  // namespace
}  // namespace qg
