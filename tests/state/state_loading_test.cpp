/*
 * Loads a request's state sets from files and checks which files are read, which pages are fetched
 * and what is printed on the way. The session file comes first, because its character, ascension
 * and day name the other files. When it lacks them, they are worked out from the character pane
 * and then from a day map file or the character sheet. The remaining tests cover files changed
 * between requests and the inputs that make a load fail.
 */
#include "state/state_loading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "base/failure.h"
#include "session/connection_exception.h"
#include "session/session_id.h"
#include "state/state_files.h"
#include "state_fixture.h"

namespace qg {
namespace {

using test::bobCookie;
using test::FakeGame;
using test::ScratchFolder;

using test::bobSession;

// Bob's run began after 1000 turns; the game day's rollover value is 1234.
void playBob(FakeGame& game) {
    // The 1000 is the difference of two pane values, 1,250 minus 250, the first written with a
    // comma. Together with 1234 it names the day map file, daymap-Bob-1000-1234.state.
    game.setPage("/charpane.php", test::charpanePage("Bob", "1,250", "250", "1234", "beef01"));
    game.setPage("/charsheet.php", test::charsheetPage("11", "300", "4"));
}

// The exact console text fixes the order of the steps: session file, pane, day map, sheet, and
// then the three files whose names need the character, ascension 12 and day 4.
TEST(StateLoading, ANewSessionIsIdentifiedFromThePaneAndTheSheet) {
    ScratchFolder scratch;
    FakeGame game;
    playBob(game);
    testing::internal::CaptureStdout();
    StateSets sets = loadStateFromFiles(game.request(bobCookie));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "State file session-" + bobSession +
                  ".state does not already exist.\n"
                  "Retrieving session data...\n"
                  "Getting pwd from charpane...\n"
                  "retrieved name=Bob\n"
                  "Retrieving day data...\n"
                  "State file daymap-Bob-1000-1234.state does not already exist.\n"
                  "retrieved asc=12 day=4\n"
                  "State file char-Bob.state does not already exist.\n"
                  "State file ascension-Bob-12.state does not already exist.\n"
                  "State file day-Bob-12-4.state does not already exist.\n");
    EXPECT_EQ(sets.session,
              (StateMap{{"character", "Bob"}, {"pwd", "beef01"}, {"ascension number", "12"}, {"day", "4"}}));
    // The three files behind these sets do not exist, which gives empty sets and no failure.
    EXPECT_TRUE(sets.request.empty() && sets.character.empty() && sets.ascension.empty() && sets.day.empty());
    // The load itself writes the day map, so the next session of this game day can use it even if
    // this request never saves its state.
    EXPECT_EQ(readStateFile("daymap-Bob-1000-1234.state"),
              (StateMap{{"ascension number", "12"}, {"day", "4"}}));
    EXPECT_EQ(game.fetched(), (std::vector<std::string>{"/charpane.php", "/charpane.php", "/charpane.php",
                                                        "/charsheet.php"}));
    EXPECT_FALSE(scratch.hasStateFile("session-" + bobSession + ".state"));  // the save writes it
}

TEST(StateLoading, ALaterSessionOfTheSameGameDayTakesTheDayFromTheDayMap) {
    ScratchFolder scratch;
    FakeGame game;
    playBob(game);
    // Day 3 differs from the sheet's day 4, so the result tells which source was used.
    writeStateFile("daymap-Bob-1000-1234.state", {{"ascension number", "12"}, {"day", "3"}});
    testing::internal::CaptureStdout();
    StateSets sets = loadStateFromFiles(game.request("PHPSESSID=second"));
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("retrieved asc="), std::string::npos);
    EXPECT_EQ(game.fetchCount("/charsheet.php"), 0);
    EXPECT_EQ(sets.session.at("day"), "3");
}

// No page is set in this game, so a fetch would get the login page. The empty console also shows
// that all the files were found, since each missing one prints a note.
TEST(StateLoading, ASessionThatNamesItsDayReadsFiveFilesAndFetchesNothing) {
    ScratchFolder scratch;
    FakeGame game;
    // The ascension is "012" here. A load that turned it into a number would look for
    // ascension-Bob-12.state, find nothing and leave the set empty.
    writeStateFile(
        "session-" + bobSession + ".state",
        {{"character", "Bob"}, {"ascension number", "012"}, {"day", "3"}, {"pwd", "p"}, {"x", "y"}});
    writeStateFile("char-Bob.state", {{"c", "1"}});
    writeStateFile("ascension-Bob-012.state", {{"a", "2"}});  // the texts are used unchanged
    writeStateFile("day-Bob-012-3.state", {{"d", "3"}});
    testing::internal::CaptureStdout();
    StateSets sets = loadStateFromFiles(game.request(bobCookie));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(game.fetched().empty());
    EXPECT_EQ(sets.session.at("x"), "y");
    EXPECT_EQ(sets.character, (StateMap{{"c", "1"}}));
    EXPECT_EQ(sets.ascension, (StateMap{{"a", "2"}}));
    EXPECT_EQ(sets.day, (StateMap{{"d", "3"}}));
}

// A later request takes a file it finds as the last request left it without
// reading it again, and reads one changed meanwhile (by hand, say) afresh.
TEST(StateLoading, ALaterRequestReadsAFileAfreshOnlyWhenItChangedMeanwhile) {
    ScratchFolder scratch;
    FakeGame game;
    writeStateFile("session-" + bobSession + ".state",
                   {{"character", "Bob"}, {"ascension number", "1"}, {"day", "1"}});
    writeStateFile("char-Bob.state", {{"c", "1"}});
    writeStateFile("ascension-Bob-1.state", {{"a", "1"}});
    StateSets first = loadStateFromFiles(game.request(bobCookie));
    StateSets unchanged = loadStateFromFiles(game.request(bobCookie));
    // Sharing is stronger than being equal: the second request got the very entries the first one
    // read. Both requests come with new records of their own, so what was read is remembered
    // beyond a single request.
    EXPECT_TRUE(unchanged.character.shares(first.character));
    // The same size, written a day earlier: only the time of change tells.
    scratch.writeStateBytes("char-Bob.state", "fromList [(\"c\",\"2\")]\r\n");
    const auto path = scratch.stateFile("char-Bob.state");
    // Setting the time back makes the change certain to show, as a quick rewrite could otherwise
    // get the time the file had before. It also shows that an older time counts as a change, not
    // just a newer one.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(24));
    // A remembered file that has since been deleted must not live on in memory: the load prints
    // its note again and gives an empty set.
    std::filesystem::remove(scratch.stateFile("ascension-Bob-1.state"));
    testing::internal::CaptureStdout();
    StateSets changed = loadStateFromFiles(game.request(bobCookie));
    // The day file was missing from the start, so its note is expected as well. The session and
    // character files add no line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "State file ascension-Bob-1.state does not already exist.\n"
              "State file day-Bob-1-1.state does not already exist.\n");
    EXPECT_EQ(changed.character, (StateMap{{"c", "2"}}));
    EXPECT_TRUE(changed.ascension.empty());
}

TEST(StateLoading, ASessionWithoutItsCharacterStartsAfreshAndOneWithoutItsDayKeepsTheRest) {
    ScratchFolder scratch;
    FakeGame game;
    playBob(game);
    // Without a character the stored session is dropped as a whole: "stale" is gone from the
    // result, and day 9 gives way to day 4.
    writeStateFile("session-" + bobSession + ".state", {{"day", "9"}, {"stale", "1"}});
    testing::internal::CaptureStdout();
    StateSets fresh = loadStateFromFiles(game.request(bobCookie));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fresh.session,
              (StateMap{{"character", "Bob"}, {"pwd", "beef01"}, {"ascension number", "12"}, {"day", "4"}}));

    // Here the character is known and just the ascension and day are missing. The stored pwd
    // survives, although the pane offers "beef01", and the two missing entries are added. The load
    // before has left a day map file for this game day, which also says day 4.
    writeStateFile("session-" + bobSession + ".state", {{"character", "Bob"}, {"pwd", "stored"}});
    testing::internal::CaptureStdout();
    StateSets kept = loadStateFromFiles(game.request(bobCookie));
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("Retrieving session data..."), std::string::npos);
    EXPECT_EQ(kept.session.at("pwd"), "stored");
    EXPECT_EQ(kept.session.at("day"), "4");
}

TEST(StateLoading, FailsWithoutASessionCookieBeforeReadingAnyFile) {
    ScratchFolder scratch;
    FakeGame game;
    playBob(game);
    // No cookie at all and a cookie whose value yields no session id are treated alike. The
    // session id names the first file, so the load has to stop before it touches one, and the
    // empty console confirms that no file was looked for.
    for (auto cookie : {std::optional<std::string>(), std::optional<std::string>("PHPSESSID=ABC")}) {
        testing::internal::CaptureStdout();
        EXPECT_THROW(loadStateFromFiles(game.request(cookie)), UserError);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_TRUE(game.fetched().empty());
}

// Three loads fail at later and later points: at the pane, at the sheet, and at a file that can be
// named but not read. One capture spans them all, to keep their notes out of the test output.
TEST(StateLoading, FailsOnAPageItCannotHaveOrADamagedFile) {
    ScratchFolder scratch;
    // With no pages set, every fetch is answered from "/login.php", which the load reports as
    // NotLoggedInException.
    FakeGame loggedOut;
    testing::internal::CaptureStdout();
    EXPECT_THROW(loadStateFromFiles(loggedOut.request(bobCookie)), NotLoggedInException);

    FakeGame game;
    playBob(game);
    game.setPage("/charsheet.php", "<html>no day rows</html>");
    EXPECT_THROW(loadStateFromFiles(game.request(bobCookie)), UserError);
    // A day that could not be read must not be put into the day map, where later sessions of the
    // same game day would take it for the real one.
    EXPECT_FALSE(scratch.hasStateFile("daymap-Bob-1000-1234.state"));

    // Puts the good sheet back, so that this load gets past the day and reaches the character
    // file.
    playBob(game);
    // The closing bracket is missing. The load must throw rather than carry on with an empty set,
    // and it leaves the bytes as they are, so the content can still be repaired by hand.
    scratch.writeStateBytes("char-Bob.state", "fromList [(\"a\",\"1\")\r\n");
    EXPECT_THROW(loadStateFromFiles(game.request(bobCookie)), UserError);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(scratch.readStateBytes("char-Bob.state"), "fromList [(\"a\",\"1\")\r\n");
}

}  // namespace
}  // namespace qg
