/*
 * Exercises the SQLite wrapper on real database files: what rows and parameters look like as
 * optional texts, what a failed statement prints and throws, and how a statement behaves while
 * another connection holds a lock. The fixture tests share one open connection per test, and the
 * lock tests open a second connection to the same file. A failed dbQuery both prints to the
 * console and throws, whereas a failed open only throws. The last tests open databases by folder
 * kind and name.
 */
#include "storage/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/failure.h"
#include "lock_wait_watch.h"
#include "platform/scratch_folder.h"

namespace qg {
namespace {

using test::LockWaitWatch;
using test::ScopedEnvironment;
using test::ScratchFolder;

using Rows = std::vector<SqlRow>;

class DatabaseTest : public testing::Test {
  protected:
    // The console lines of a statement that must fail with a Failure.
    std::string failingConsole(const std::string& sql, const SqlParams& params = {}) {
        // EXPECT_THROW swallows the Failure, so the capture is always ended and the next call can
        // start a new one.
        testing::internal::CaptureStdout();
        EXPECT_THROW(dbQuery(*db, sql, params), Failure) << sql;
        return testing::internal::GetCapturedStdout();
    }

    // Declared before db because members are destroyed in reverse: the connection closes before
    // its folder goes away.
    ScratchFolder scratch;
    std::unique_ptr<Database> db = Database::open(scratch / "test.sqlite3");
};

TEST_F(DatabaseTest, GivesRowsAsOptionalTexts) {
    dbExec(*db, "CREATE TABLE t(a, b)", {});
    struct Case {
        std::string sql;
        SqlParams params;
        Rows rows;
    };
    // NULL travels as nullopt both ways, and parameters left out count as NULL: "given" fills ?1
    // while ?2 and ?3 come back empty. The smallest 64-bit integer is written as a subtraction
    // because SQLite reads 9223372036854775808 as a REAL, which dbQuery refuses. A blank text is
    // no error and gives no rows.
    const Case cases[] = {
        {"SELECT a FROM t", {}, {}},
        {"SELECT -5, NULL, 'x', 9223372036854775807, -9223372036854775807 - 1",
         {},
         {{"-5", std::nullopt, "x", "9223372036854775807", "-9223372036854775808"}}},
        {"SELECT ?, ?", {"a", std::nullopt}, {{"a", std::nullopt}}},
        {"SELECT ?1, ?2, ?3", {"given"}, {{"given", std::nullopt, std::nullopt}}},
        {"SELECT 1 UNION ALL SELECT 2 ORDER BY 1", {}, {{"1"}, {"2"}}},
        {"  ", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(dbQuery(*db, c.sql, c.params), c.rows) << c.sql;
}

TEST_F(DatabaseTest, RunsOnlyTheFirstStatementOfTheText) {
    dbExec(*db, "CREATE TABLE t(a)", {});
    // The second INSERT is dropped silently, so callers have to pass one statement per call.
    dbExec(*db, "INSERT INTO t VALUES ('first'); INSERT INTO t VALUES ('second')", {});
    EXPECT_EQ(dbQuery(*db, "SELECT a FROM t", {}), (Rows{{"first"}}));
}

TEST_F(DatabaseTest, PrintsAFailedStatementAndStaysUsable) {
    struct Case {
        std::string sql;
        SqlParams params;
        std::string failure;
    };
    // Columns are counted from 1 in the message. REAL and BLOB values are refused, not converted,
    // and surplus parameters are an error although missing ones are not.
    const Case cases[] = {
        {"SELECT 1.5", {}, "column 1 holds a REAL value"},
        {"SELECT 1, X'00'", {}, "column 2 holds a BLOB value"},
        {"SELECT ?", {"a", "b"}, "2 parameters given to a statement that takes 1"},
        {"SELEC 1", {}, "near \"SELEC\": syntax error"},
        {"SELECT * FROM missing", {}, "no such table: missing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failingConsole(c.sql, c.params),
                  "db exception: " + c.failure + "\n  for query: " + c.sql + "\n");
    // The connection has been through all five failures by now and still has to answer.
    EXPECT_EQ(dbQuery(*db, "SELECT 'still open'", {}), (Rows{{"still open"}}));
}

TEST_F(DatabaseTest, PassesOnAConstraintFailure) {
    dbExec(*db, "CREATE TABLE t(a TEXT NOT NULL)", {});
    EXPECT_EQ(failingConsole("INSERT INTO t VALUES (?)", {std::nullopt}),
              "db exception: NOT NULL constraint failed: t.a\n  for query: INSERT INTO t VALUES (?)\n");
    EXPECT_EQ(dbQuery(*db, "SELECT count(*) FROM t", {}), (Rows{{"0"}}));
}

TEST_F(DatabaseTest, StoresEachByteAsTheCharacterOfItsCode) {
    // Includes the zero byte, at which SQLite's length() stops counting; that is why the check
    // below measures hex() of the value instead.
    std::string everyByte;
    for (int code = 0; code < 256; ++code) everyByte += static_cast<char>(code);
    // Byte E9 is stored as the UTF-8 pair C3 A9, which SQLite counts as one character, and it
    // comes back as the single byte E9.
    EXPECT_EQ(dbQuery(*db, "SELECT ?, length(?1), hex(?1)", {"\xe9"}), (Rows{{"\xe9", "1", "C3A9"}}));
    // 128 one-byte and 128 two-byte characters: 384 bytes, 768 hex digits.
    EXPECT_EQ(dbQuery(*db, "SELECT ?, length(hex(?1))", {everyByte}), (Rows{{everyByte, "768"}}));
    // The conversion covers the statement's own text as well as its parameters.
    EXPECT_EQ(dbQuery(*db, "SELECT 'caf\xe9', hex('\xe9')", {}), (Rows{{"caf\xe9", "C3A9"}}));
}

TEST_F(DatabaseTest, KeepsOtherProgramsTextsBeyondOneByteAsTheyStand) {
    // E2 82 AC is valid UTF-8 for a character above 255, FF 41 is not UTF-8, and C3 is a pair cut
    // short. None maps back to a single byte, so the raw bytes are returned. The expected "\xff"
    // and "A" are separate literals because A would otherwise be read as another hex digit.
    EXPECT_EQ(dbQuery(*db, "SELECT CAST(X'E282AC' AS TEXT), CAST(X'FF41' AS TEXT), CAST(X'C3' AS TEXT)", {}),
              (Rows{{"\xe2\x82\xac",
                     "\xff"
                     "A",
                     "\xc3"}}));
}

TEST(DatabaseLocks, AStatementWaitsForALockHeldElsewhereAndThenRuns) {
    ScratchFolder scratch;
    LockWaitWatch watch;
    auto db = Database::open(scratch / "test.sqlite3");
    dbExec(*db, "CREATE TABLE t(a)", {});
    // A read transaction, a write transaction, and one that keeps readers out too.
    const std::vector<std::vector<std::string>> holds = {
        {"BEGIN", "SELECT count(*) FROM t"}, {"BEGIN IMMEDIATE"}, {"BEGIN EXCLUSIVE"}};
    for (int round = 0; const auto& hold : holds) {
        SCOPED_TRACE(hold.front());
        auto other = Database::open(scratch / "test.sqlite3");
        // A plain BEGIN takes no lock by itself; in the first hold it is the SELECT that starts
        // the read transaction.
        for (const std::string& sql : hold) dbQuery(*other, sql, {});
        std::string failure;
        // The insert blocks until the lock is released, so it needs its own thread while this one
        // commits. A Failure is kept as text because an exception leaving a thread ends the
        // process.
        std::thread writer([&] {
            try {
                for (int i = 0; i < 5; ++i) dbExec(*db, "INSERT INTO t VALUES(?)", {std::to_string(i)});
            } catch (const Failure& e) {
                failure = e.what();
            }
            watch.workEnded();
        });
        // Committing earlier could free the lock before the writer met it, and the test would pass
        // without any wait.
        watch.waitForASleep();
        dbExec(*other, "COMMIT", {});
        writer.join();
        // Read only after the join, so the two threads never touch the text at once.
        EXPECT_EQ(failure, "");
        // Five rows are added per hold, so the counts are 5, 10 and 15.
        round += 5;
        EXPECT_EQ(dbQuery(*db, "SELECT count(*) FROM t", {}), Rows{{std::to_string(round)}});
    }
}

TEST_F(DatabaseTest, FailsOnceALockHeldElsewhereOutlastsItsWait) {
    dbExec(*db, "CREATE TABLE t(a)", {});
    // The short limit makes the statement give up while db still holds its exclusive lock.
    auto impatient = Database::open(scratch / "test.sqlite3", std::chrono::milliseconds(10));
    dbExec(*db, "BEGIN EXCLUSIVE", {});
    testing::internal::CaptureStdout();
    EXPECT_THROW(dbQuery(*impatient, "SELECT a FROM t", {}), Failure);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "db exception: database is locked\n  for query: SELECT a FROM t\n");
    dbExec(*db, "COMMIT", {});
    // A timed-out statement does not spoil its connection: the same query works once the lock is
    // gone.
    EXPECT_EQ(dbQuery(*impatient, "SELECT a FROM t", {}), Rows{});
}

TEST_F(DatabaseTest, OpensInSerializedMode) {
    // A connection has its own mutex only in the serialized threading mode.
    EXPECT_NE(sqlite3_db_mutex(db->handle()), nullptr);
}

TEST(OpenDatabaseFor, CreatesTheFileInItsDataFolder) {
    ScratchFolder scratch;
    ScopedEnvironment directory("QUILLGATE_DIRECTORY", scratch.path());
    {
        auto db = openDatabaseFor(FolderKind::state, "sessions.sqlite3");
        dbExec(*db, "CREATE TABLE t(a)", {});
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch / "state/sessions.sqlite3"));
    EXPECT_THROW(openDatabaseFor(FolderKind::state, "../sessions.sqlite3"), Failure);
}

TEST(OpenDatabaseFor, FailsWithoutPrintingWhenTheFileCannotBeOpened) {
    ScratchFolder scratch;
    ScopedEnvironment directory("QUILLGATE_DIRECTORY", scratch.path());
    // A folder with the database's name makes the open itself fail, after the name check has
    // passed.
    std::filesystem::create_directories(scratch / "state/taken.sqlite3");
    testing::internal::CaptureStdout();
    EXPECT_THROW(openDatabaseFor(FolderKind::state, "taken.sqlite3"), Failure);
    // There is no statement to report at this point, so the exception alone carries the error.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace qg
