/*
 * Runs the preparation of a character's state database against a fake game and real writer
 * threads, then reads back the tables and the console lines. A request is built with a cookie and
 * a character name, its database work is queued through the fixture's writers, and finish() lets
 * that work end before the tests look at its results. Some tests first store session rows by hand
 * to decide whether the preparation can take the day from the table or must ask the game. The last
 * tests go through loadStoredState, where the state comes from the files and a failed preparation
 * must not spoil it.
 */
#include "state/state_database.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "session/session_id.h"
#include "state/state_files.h"
#include "state/state_tables.h"
#include "state_fixture.h"

namespace qg {
namespace {

using test::bobCookie;
using test::FakeGame;
using test::ScratchFolder;
using test::StateDatabases;

using test::bobSession;
const std::string& sessionTable = test::bobSessionTable;

// The game's API counts 11 finished ascensions and a rollover time of 1700000000.
void playBob(FakeGame& game) {
    // The pane carries a rollover value of 1234 and the API status 1700000000. The day map rows
    // checked below hold 1700000000, so the database keys its days by the API's value, while the
    // state files use the pane's.
    game.setPage("/charpane.php", test::charpanePage("Bob", "1,250", "250", "1234", "beef01"));
    game.setPage("/charsheet.php", test::charsheetPage("11", "300", "4"));
    game.setApiStatus(R"({"status":{"name":"Bob","ascensions":"11","rollover":1700000000}})");
}

// The console lines that the preparation printed, in order.
std::vector<std::string> databaseLines(const std::string& console) {
    std::vector<std::string> lines;
    // A line counts once its newline is found, so text after the last newline is dropped.
    for (std::size_t start = 0, end; (end = console.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string line = console.substr(start, end - start);
        // Writer errors begin with "db " and are kept as well, so a preparation that fails also
        // breaks the exact comparisons of the tests below.
        if (line.starts_with("DB:") || line.starts_with("db ")) lines.push_back(line);
    }
    return lines;
}

// Two sessions of one game day share the character's day map. With 11 finished ascensions the
// current one is 12, and the sheet gives day 4, so the first session stores the row 12,
// 1700000000, 4 and the second finds it there.
TEST(StateDatabase, ANewSessionFindsItsDayInTheSheetOnceAndThenInTheDayMap) {
    ScratchFolder scratch;
    FakeGame game;
    playBob(game);
    {
        StateDatabases databases;
        testing::internal::CaptureStdout();
        loadStateFromDatabase(game.request(bobCookie, "Bob", databases.withStateDb()));
        // The preparation runs on the writer's thread. finish() waits for it, so the captured
        // console and the tables are complete when they are compared.
        databases.finish();
        EXPECT_EQ(databaseLines(testing::internal::GetCapturedStdout()),
                  (std::vector<std::string>{"DB:Retrieving session data...", "DB:retrieved name=Bob",
                                            "DB:Retrieving day data...", "DB:retrieved day=4"}));
    }
    EXPECT_EQ(game.fetchCount("/charpane.php"), 3);
    EXPECT_EQ(game.fetchCount("/charsheet.php"), 1);
    EXPECT_EQ(test::stateRows("Bob", "SELECT * FROM daymap;"), std::vector<std::string>{"12=1700000000=4"});
    EXPECT_EQ(test::stateTables("Bob"),
              (std::vector<std::string>{"ascension_12", "character", "day_12_4", "daymap", sessionTable}));

    FakeGame later;
    playBob(later);
    {
        StateDatabases databases;
        testing::internal::CaptureStdout();
        // Another cookie means another session table without rows, so the name is retrieved again.
        // The day map belongs to the character, so the day is not.
        loadStateFromDatabase(later.request("PHPSESSID=another", "Bob", databases.withStateDb()));
        databases.finish();
        EXPECT_EQ(databaseLines(testing::internal::GetCapturedStdout()),
                  (std::vector<std::string>{"DB:Retrieving session data...", "DB:retrieved name=Bob",
                                            "DB:Retrieving day data..."}));
    }
    // The pane is fetched as often as in the first session. What the day map saves is the
    // character sheet, and with it the "retrieved day" line.
    EXPECT_EQ(later.fetchCount("/charpane.php"), 3);
    EXPECT_EQ(later.fetchCount("/charsheet.php"), 0);
    EXPECT_EQ(test::stateRows("Bob", "SELECT * FROM daymap;"), std::vector<std::string>{"12=1700000000=4"});
}

// Fills the session table through a connection of its own, which closes on return. The tests call
// it before they create their writers, so the preparation finds the rows already in place.
void storeSessionRows(const StateMap& rows) {
    auto db = test::openStateDatabase("Bob");
    createStateTable(*db, sessionTable);
    storeStateTable(*db, sessionTable, rows);
}

// With character, ascension and day all in the table, nothing has to be asked: no page is fetched,
// no line is printed, and no daymap table is made.
TEST(StateDatabase, ASessionTableThatNamesItsDayOnlyCreatesTables) {
    ScratchFolder scratch;
    FakeGame game;
    storeSessionRows({{"character", "Bob"}, {"ascension number", "12"}, {"day", "3"}});
    StateDatabases databases;
    testing::internal::CaptureStdout();
    loadStateFromDatabase(game.request(bobCookie, "Bob", databases.withStateDb()));
    databases.finish();
    EXPECT_EQ(databaseLines(testing::internal::GetCapturedStdout()), std::vector<std::string>{});
    EXPECT_TRUE(game.fetched().empty());
    EXPECT_EQ(test::stateTables("Bob"),
              (std::vector<std::string>{"ascension_12", "character", "day_12_3", sessionTable}));
}

TEST(StateDatabase, ASessionTableWithItsDayButNoCharacterLooksTheDayUpAgain) {
    ScratchFolder scratch;
    FakeGame game;
    playBob(game);
    // These numbers differ from what the game reports. Without a character the stored day is not
    // trusted, so the tables made are those of ascension 12 and day 4, not day_10_9.
    storeSessionRows({{"ascension number", "10"}, {"day", "9"}});
    StateDatabases databases;
    testing::internal::CaptureStdout();
    loadStateFromDatabase(game.request(bobCookie, "Bob", databases.withStateDb()));
    databases.finish();
    EXPECT_EQ(databaseLines(testing::internal::GetCapturedStdout()).back(), "DB:retrieved day=4");
    EXPECT_EQ(test::stateTables("Bob"),
              (std::vector<std::string>{"ascension_12", "character", "day_12_4", "daymap", sessionTable}));
}

// The table and the file disagree on purpose: "12a" cannot become a table name, while the file
// holds a good "12". The loaded state shows the file's value, and the writer reports the failure
// on the console instead of throwing it at the request.
TEST(StateDatabase, AnUnreadableAscensionFailsThePreparationButNotTheLoad) {
    ScratchFolder scratch;
    FakeGame game;
    storeSessionRows({{"character", "Bob"}, {"ascension number", "12a"}, {"day", "3"}});
    writeStateFile("session-" + bobSession + ".state",
                   {{"character", "Bob"}, {"ascension number", "12"}, {"day", "3"}});
    StateDatabases databases;
    testing::internal::CaptureStdout();
    StateHolder state = loadStoredState(game.request(bobCookie, "Bob", databases.withStateDb()));
    databases.finish();
    std::string console = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->session.at("ascension number"), "12");
    EXPECT_NE(console.find("db writer error: "), std::string::npos);
    // The failed preparation keeps the tables it made before it failed.
    EXPECT_EQ(test::stateTables("Bob"), (std::vector<std::string>{"character", sessionTable}));
}

// The missing name is noticed before any other work: there is no note about a missing state file
// on the console and no page fetch. A name that is present comes back unchanged, its space
// included.
TEST(StateDatabase, AConnectionWithoutACharacterNameLoadsNothing) {
    ScratchFolder scratch;
    FakeGame game;
    playBob(game);
    StateDatabases databases;
    RefType ref = game.request(bobCookie, std::nullopt, databases.withStateDb());
    testing::internal::CaptureStdout();
    EXPECT_THROW(loadStoredState(ref), UserError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(game.fetched().empty());
    EXPECT_THROW(sessionCharacterName(ref), UserError);
    EXPECT_EQ(sessionCharacterName(game.request(bobCookie, "Bob Two")), "Bob Two");
}

}  // namespace
}  // namespace qg
