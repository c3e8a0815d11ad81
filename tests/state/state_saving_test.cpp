/*
 * Saves a request's state sets and checks the files and database tables that result. A save writes
 * the session, character, ascension and day files in that order, each named from the session set,
 * and then queues the same sets as rows for the character's database. Files mirror the current
 * sets exactly, whereas tables gain and change rows but do not lose them. Because the rows are
 * stored on a writer's thread, the tests call finish() before they read a table. The later tests
 * cover rows that fail, sessions that cannot name a file, and the clearing of a session.
 */
#include "state/state_saving.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "base/failure.h"
#include "session/session_id.h"
#include "state/state_database.h"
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
// Built from bobSession, which the fixture header defines above this point and which is therefore
// initialized first.
const std::string sessionFile = "session-" + bobSession + ".state";
const std::string& sessionTable = test::bobSessionTable;

// The request set holds an entry although it is not stored: the exact lists of files and tables
// would show it if a save wrote it out. Ascension and day are texts, as in the session set, so
// that a test can pass spellings such as "012" or "-1".
StateSets bobsSets(std::string ascension = "12", std::string day = "3") {
    StateSets sets;
    sets.request = {{"never", "stored"}};
    sets.session = {{"character", "Bob"}, {"ascension number", ascension}, {"day", day}, {"pwd", "abc"}};
    sets.character = {{"run automation scripts", "no"}, {"b", "2"}};
    sets.ascension = {{"path", "none"}};
    sets.day = {{"fight.round", "2"}};
    return sets;
}

// Puts the state in place as if a load had run, so a save can be tested without any page or file
// to load from. The request's character name, which the database needs, is Bob whatever the
// session set says.
RefType withState(FakeGame& game, StateDatabases& databases, const StateSets& sets) {
    RefType ref = game.request(bobCookie, "Bob", databases.withStateDb());
    *ref.stateRef = sets;
    return ref;
}

// Gives the entries in name order, the order tableRows asks the database for, so the two texts can
// be compared directly. The character set of bobsSets becomes "b=2;run automation scripts=no;".
std::string rowsOf(const StateSet& set) {
    std::string rows;
    for (const auto& [name, value] : set) rows += name + "=" + value + ";";
    return rows;
}

// The table name goes into the SQL as it is, so a name that is not a plain identifier must be
// passed with its double quotes.
std::string tableRows(std::string_view table) {
    std::string rows;
    for (const auto& row :
         test::stateRows("Bob", "SELECT name, value FROM " + std::string(table) + " ORDER BY name;"))
        rows += row + ";";
    return rows;
}

TEST(StateSaving, WritesTheFourLastingSetsToFilesAndTables) {
    ScratchFolder scratch;
    FakeGame game;
    // The save reads "012" as a number for its names, giving ascension-Bob-12.state and
    // ascension_12, while the session set itself keeps the text "012" in both file and table.
    StateSets sets = bobsSets("012");
    {
        StateDatabases databases;
        saveState(withState(game, databases, sets));
        databases.finish();
    }
    EXPECT_EQ(scratch.stateFiles(),
              (std::vector<std::string>{"ascension-Bob-12.state", "char-Bob.state",
                                        "character-Bob.state.sqlite3", "day-Bob-12-3.state", sessionFile}));
    EXPECT_EQ(readStateFile(sessionFile), sets.session);
    EXPECT_EQ(readStateFile("char-Bob.state"), sets.character);
    EXPECT_EQ(readStateFile("ascension-Bob-12.state"), sets.ascension);
    EXPECT_EQ(readStateFile("day-Bob-12-3.state"), sets.day);
    // No preparation ran: the save creates the tables it writes into.
    EXPECT_EQ(test::stateTables("Bob"),
              (std::vector<std::string>{"ascension_12", "character", "day_12_3", sessionTable}));
    EXPECT_EQ(tableRows(sessionTable), rowsOf(sets.session));
    EXPECT_EQ(tableRows("character"), rowsOf(sets.character));
    EXPECT_EQ(tableRows("ascension_12"), rowsOf(sets.ascension));
    EXPECT_EQ(tableRows("day_12_3"), rowsOf(sets.day));
}

// The page's three saves mostly find the state as the one before stored it.
TEST(StateSaving, ALaterSaveOfTheSameStateRewritesOnlyAFileThatChangedAndStoresItsRowsAgain) {
    ScratchFolder scratch;
    FakeGame game;
    StateDatabases databases;
    RefType ref = withState(game, databases, bobsSets());
    saveState(ref);
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    const std::vector<std::string> files{sessionFile, "char-Bob.state", "ascension-Bob-12.state",
                                         "day-Bob-12-3.state"};
    // Every file now has an old time, so a file that a later save rewrites can be told from one it
    // leaves alone.
    for (const std::string& file : files) std::filesystem::last_write_time(scratch.stateFile(file), old);
    int stored = 0;
    // Wraps the queue function to count what passes through it. The capture copies the old
    // function before the assignment replaces it, so the wrapper calls the real queue and not
    // itself.
    ref.sessionData.withStateDb = [&, queue = ref.sessionData.withStateDb](const RefType& r,
                                                                           DatabaseAction action) {
        ++stored;
        queue(r, std::move(action));
    };

    // One file is deleted and another is emptied behind the program's back. The state in memory
    // has not changed, so the next save must look at the files themselves to notice that both need
    // writing.
    std::filesystem::remove(scratch.stateFile("ascension-Bob-12.state"));  // by hand, meanwhile
    scratch.writeStateBytes("day-Bob-12-3.state", "fromList []\r\n");
    saveState(ref);
    // The same size by hand, and an hour later than the save: only the time of change tells.
    scratch.writeStateBytes("day-Bob-12-3.state", "fromList [(\"fight.round\",\"9\")]\r\n");
    std::filesystem::last_write_time(scratch.stateFile("day-Bob-12-3.state"), old + std::chrono::hours(1));
    saveState(ref);
    EXPECT_EQ(readStateFile("day-Bob-12-3.state"), bobsSets().day);
    // Two saves have passed since the times were set back, and these two files still carry the old
    // time, so neither save touched them.
    for (const std::string& file : {sessionFile, std::string("char-Bob.state")})
        EXPECT_EQ(std::filesystem::last_write_time(scratch.stateFile(file)), old) << file;
    EXPECT_EQ(readStateFile("ascension-Bob-12.state"), bobsSets().ascension);
    EXPECT_EQ(readStateFile("day-Bob-12-3.state"), bobsSets().day);

    (*ref.stateRef)->character["b"] = "3";
    saveState(ref);
    databases.finish();
    // The counter was installed after the first save, so it covers the second, third and fourth.
    // Each queued one action, even when none of its sets had changed.
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(readStateFile("char-Bob.state").at("b"), "3");
    EXPECT_EQ(tableRows("character"), "b=3;run automation scripts=no;");
    EXPECT_EQ(tableRows(sessionTable), rowsOf(bobsSets().session));
}

// The second save has no "b" and an empty day set. The files follow, down to "fromList []", but
// storing a set adds or updates rows and deletes none, so b=2 and fight.round=2 remain in the
// tables.
TEST(StateSaving, RemovedEntriesLeaveTheFilesButStayInTheTables) {
    ScratchFolder scratch;
    FakeGame game;
    StateDatabases databases;
    StateSets sets = bobsSets();
    saveState(withState(game, databases, sets));
    sets.character.erase("b");
    sets.character["run automation scripts"] = "yes";
    sets.day = {};
    saveState(withState(game, databases, sets));
    databases.finish();
    EXPECT_EQ(readStateFile("char-Bob.state"), sets.character);
    EXPECT_EQ(tableRows("character"), "b=2;run automation scripts=yes;");
    EXPECT_EQ(scratch.readStateBytes("day-Bob-12-3.state"), "fromList []\r\n");
    EXPECT_EQ(tableRows("day_12_3"), "fight.round=2;");
}

// In the file name the minus follows the separating hyphen, hence "day-Bob--1-2.state". In SQL the
// minus would be read as an operator, so the table names are quoted.
TEST(StateSaving, ANegativeNumberStillNamesItsTable) {
    ScratchFolder scratch;
    FakeGame game;
    StateDatabases databases;
    saveState(withState(game, databases, bobsSets("-1", "2")));
    databases.finish();
    EXPECT_TRUE(scratch.hasStateFile("day-Bob--1-2.state"));
    EXPECT_EQ(tableRows("\"ascension_-1\""), "path=none;");
    EXPECT_EQ(tableRows("\"day_-1_2\""), "fight.round=2;");
}

// The rows are stored as their statements, one by one, would store them: a row
// that fails stops its save there, the rows before it stay, and later saves go on.
TEST(StateSaving, ASaveWhoseRowFailsKeepsTheRowsBeforeItAndLaterSavesGoOn) {
    ScratchFolder scratch;
    FakeGame game;
    // The day table is made in advance with a CHECK that refuses one value, so a chosen row can
    // fail inside the database. The connection is a temporary and closes at the end of this
    // statement, before the writers start.
    dbExec(*test::openStateDatabase("Bob"),
           "CREATE TABLE day_12_3(name TEXT NOT NULL, value TEXT NOT NULL CHECK(value <> 'refused'), "
           "PRIMARY KEY(name));",
           {});
    StateDatabases databases;
    StateSets first = bobsSets();
    // The second save does not carry this entry. If it is in the table at the end, the rows that
    // the first save stored before its failure were kept.
    first.session["only in the first save"] = "1";
    // The day set is stored after the session set, so this failure comes when the session's rows
    // are already in.
    first.day = {{"x", "refused"}};
    StateSets second = bobsSets();
    second.day = {{"x", "taken"}};
    testing::internal::CaptureStdout();
    saveState(withState(game, databases, first));
    saveState(withState(game, databases, second));
    databases.finish();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("db writer error: "), std::string::npos);
    EXPECT_EQ(tableRows(sessionTable), rowsOf(first.session));
    EXPECT_EQ(tableRows("day_12_3"), "x=taken;");
}

// Each save names its files by the session set as it is then, and writes every
// set that changed since the file was written, whichever save changed it.
TEST(StateSaving, EachSaveWritesTheSetsThatChangedUnderTheNamesOfTheSessionAsItIsThen) {
    struct Change {
        const char* what;
        std::function<void(StateSets&)> change;
        std::string file;
        std::string holds;
    };
    const std::vector<Change> changes = {
        {"a fight entry set, then the fight reset", [](StateSets& s) { s.day["fight.x"] = "1"; },
         "day-Bob-12-3.state", "fromList [(\"fight.round\",\"2\"),(\"fight.x\",\"1\")]"},
        {"... and reset",
         [](StateSets& s) {
             // edit() gives access to the entries themselves, which erase_if needs in order to
             // remove some of them.
             std::erase_if(s.day.edit(), [](auto& e) { return e.first.starts_with("fight."); });
         },
         "day-Bob-12-3.state", "fromList []"},
        {"a new day", [](StateSets& s) { s.session["day"] = "4"; }, "day-Bob-12-4.state", "fromList []"},
        {"a new ascension", [](StateSets& s) { s.session["ascension number"] = "13"; },
         "ascension-Bob-13.state", "fromList [(\"path\",\"none\")]"},
        {"another character", [](StateSets& s) { s.session["character"] = "Al"; }, "char-Al.state",
         "fromList [(\"b\",\"2\"),(\"run automation scripts\",\"no\")]"},
    };
    ScratchFolder scratch;
    FakeGame game;
    StateDatabases databases;
    RefType ref = withState(game, databases, bobsSets());
    saveState(ref);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.change(**ref.stateRef);
        saveState(ref);
        EXPECT_EQ(scratch.readStateBytes(c.file), c.holds + "\r\n");
    }
    databases.finish();
    EXPECT_EQ(tableRows("day_12_3"), "fight.round=2;fight.x=1;");  // the removed entries' rows stay
}

// The writer remembers what its tables hold, so a save costs a statement only for
// what changed, and it forgets that whenever writes are taken back.
TEST(StateSaving, TheWriterStoresOnlyWhatItsTablesLackAndForgetsWhatWasTakenBack) {
    ScratchFolder scratch;
    StateDatabases databases;
    const std::string name = "character-Bob.state.sqlite3";
    StateMap many;
    for (int i = 0; i < 100; ++i) many.emplace("entry " + std::to_string(i), "value");
    const StateSet set(many);
    std::vector<int> statements;
    auto store = [&](const StateSet& entries) {
        // The entries are copied into the action, so later changes to the caller's set cannot
        // reach it. The counts are kept by reference and filled on the writer's thread, so they
        // may be read only after finish().
        databases.writers.queueStateDatabaseAction(name, [&statements, entries](Database& db) {
            // SQLite counts changed rows over the whole life of a connection, so the difference
            // belongs to this one action.
            const int before = sqlite3_total_changes(db.handle());
            storeStateTable(db, "character", entries);
            statements.push_back(sqlite3_total_changes(db.handle()) - before);
        });
    };
    // One batch: the set's rows, then a full disk that makes SQLite take the
    // whole transaction back, so that the set is stored again.
    std::promise<void> gate;
    // Holds the writer until the gate opens, so that the set and the failing action are both
    // waiting and end up in one transaction. The shared future can be copied, which keeps the
    // lambda copyable.
    databases.writers.queueStateDatabaseAction(
        name, [held = gate.get_future().share()](Database&) { held.wait(); });
    store(set);
    databases.writers.queueStateDatabaseAction(name, [](Database& db) {
        // The page limit makes the 100000 byte insert run out of space, which stands in for a full
        // disk.
        dbExec(db, "PRAGMA max_page_count = 3", {});
        // Lifts the limit again even when the insert throws. Otherwise the rows stored after it
        // would run into the same limit.
        struct Roomy {
            Database& db;
            ~Roomy() { dbExec(db, "PRAGMA max_page_count = 1073741823", {}); }
        } roomy{db};
        dbExec(db, "INSERT INTO character(name, value) VALUES('big', zeroblob(100000))", {});
    });
    testing::internal::CaptureStdout();
    // Opened after the capture has begun, so that the writer's message about the transaction is
    // certain to be caught.
    gate.set_value();
    StateSet changed = set;
    changed["entry 7"] = "other";
    store(changed);
    store(changed);
    databases.finish();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("the transaction was taken back"), std::string::npos) << console;
    // A writer that still remembered the lost rows would give 0 as the second count, and the table
    // would lack them.
    EXPECT_EQ(statements, (std::vector<int>{100, 100, 1, 0}));
    std::string rows;
    for (const auto& [entry, value] : changed) rows += entry + "=" + value + ";";
    EXPECT_EQ(tableRows("character"), rows);
}

// Covers two requests, one with a cookie but no loaded state and one with a state but no cookie.
// Both saves return quietly, and not even a database file is created.
TEST(StateSaving, NothingIsStoredWithoutASessionCookieOrALoadedState) {
    ScratchFolder scratch;
    FakeGame game;
    StateDatabases databases;
    saveState(game.request(bobCookie, "Bob", databases.withStateDb()));
    RefType noCookie = game.request(std::nullopt, "Bob", databases.withStateDb());
    *noCookie.stateRef = bobsSets();
    saveState(noCookie);
    databases.finish();
    EXPECT_EQ(scratch.stateFiles(), std::vector<std::string>{});
}

// Files are written until a name cannot be built, so the list shows how far the save came. The
// session file needs just the cookie and is there in each case. The character file needs the
// character, the ascension file a readable ascension, and the day file a readable day. With "day
// x" that leaves three files.
TEST(StateSaving, ASessionSetThatCannotNameAFileStopsTheSaveThereAndQueuesNoRows) {
    struct Case {
        const char* what;
        std::function<void(StateSets&)> damage;
        std::vector<std::string> files;
    } cases[] = {
        {"no character", [](StateSets& s) { s.session.erase("character"); }, {sessionFile}},
        {"no ascension",
         [](StateSets& s) { s.session.erase("ascension number"); },
         {"char-Bob.state", sessionFile}},
        {"ascension 12a",
         [](StateSets& s) { s.session["ascension number"] = "12a"; },
         {"char-Bob.state", sessionFile}},
        {"day x",
         [](StateSets& s) { s.session["day"] = "x"; },
         {"ascension-Bob-12.state", "char-Bob.state", sessionFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        FakeGame game;
        StateDatabases databases;
        StateSets sets = bobsSets();
        c.damage(sets);
        EXPECT_THROW(saveState(withState(game, databases, sets)), UserError);
        EXPECT_EQ(scratch.stateFiles(), c.files);  // and no state database was opened
    }
}

// The files take their names from the session set, which still says Bob. The connection's own name
// is first needed for the database, so the four files are complete when the save throws, and no
// database file joins them.
TEST(StateSaving, AConnectionWithoutACharacterNameFailsAfterTheFourFiles) {
    ScratchFolder scratch;
    FakeGame game;
    StateDatabases databases;
    RefType ref = game.request(bobCookie, std::nullopt, databases.withStateDb());
    *ref.stateRef = bobsSets();
    EXPECT_THROW(saveState(ref), UserError);
    EXPECT_EQ(scratch.stateFiles().size(), 4u);
}

// The pages describe a new run: 12 finished ascensions make the current one 13, on day 1. The
// state in memory still belongs to ascension 12, day 3.
TEST(StateSaving, AClearedSessionStaysEmptyThroughTheRequestsLaterSaves) {
    ScratchFolder scratch;
    FakeGame game;
    game.setPage("/charpane.php", test::charpanePage("Bob", "2,000", "0", "99"));
    game.setPage("/charsheet.php", test::charsheetPage("12", "301", "1"));
    StateDatabases databases;
    RefType ref = withState(game, databases, bobsSets());
    saveState(ref);

    // Clearing has to last beyond the file. The request still holds its session set, and an
    // ordinary save would write that set straight back, so the request's later saves must leave
    // the session file empty.
    clearSessionStateFile(ref);
    EXPECT_EQ(scratch.readStateBytes(sessionFile), "fromList []\r\n");
    (*ref.stateRef)->day["after"] = "the afterlife";
    saveState(ref);
    EXPECT_EQ(scratch.readStateBytes(sessionFile), "fromList []\r\n");
    EXPECT_EQ(readStateFile("day-Bob-12-3.state").at("after"), "the afterlife");  // the old run's files

    // The next request identifies the character and the new run afresh.
    testing::internal::CaptureStdout();
    // An empty session file names no character, so this load identifies everything again from the
    // pages. Had the old entries survived, it would have gone on with ascension 12.
    StateHolder next = loadStoredState(game.request(bobCookie, "Bob", databases.withStateDb()));
    databases.finish();
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Retrieving session data..."), std::string::npos);
    EXPECT_EQ(next->session.at("ascension number"), "13");
    EXPECT_EQ(next->session.at("day"), "1");
}

// Unlike a save, which does nothing without a cookie, clearing throws, so a caller learns that no
// session was cleared.
TEST(StateSaving, ClearingNeedsASessionCookie) {
    ScratchFolder scratch;
    FakeGame game;
    EXPECT_THROW(clearSessionStateFile(game.request(std::nullopt)), UserError);
    EXPECT_EQ(scratch.stateFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qg
