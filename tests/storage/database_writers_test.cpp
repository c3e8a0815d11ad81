/*
 * Tests the writers that run queued actions on named databases, away from the calling thread. The
 * first action for a name opens its database in the caller's thread, so open errors reach the
 * caller; the action itself runs later on that database's writer, where errors are only printed.
 * Results that actions record through references may be read after finish has returned true, which
 * also closes the queues for good. Promises hold writers still where a test needs to look at the
 * state in between, and LockWaitWatch does the same job for database locks.
 */
#include "storage/database_writers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <numeric>
#include <thread>

#include "base/failure.h"
#include "lock_wait_watch.h"
#include "platform/scratch_folder.h"

namespace qg {
namespace {

using test::LockWaitWatch;
using test::ScopedEnvironment;
using test::ScratchFolder;

// Where an action ran: on which database and which thread.
struct Seen {
    Database* db = nullptr;
    std::thread::id thread;
};

// Redirects the console for the whole test, since writers may print at any time until they finish.
// A test that wants the text calls finishAndReadConsole once, as its last use of the queues.
class DatabaseWritersTest : public testing::Test {
  protected:
    DatabaseWritersTest() { testing::internal::CaptureStdout(); }
    // A test that never read the console still has its capture open, and googletest allows only
    // one at a time, so it has to be ended here.
    ~DatabaseWritersTest() override {
        if (capturing_) testing::internal::GetCapturedStdout();
    }

    // Lets every queued action run, then gives what the console showed. The
    // limit is there for a stuck writer, not for a slow machine.
    std::string finishAndReadConsole() {
        // Finishing comes first: output of an action still running would otherwise be missed.
        EXPECT_TRUE(writers.finish(std::chrono::hours(1)));
        capturing_ = false;
        return testing::internal::GetCapturedStdout();
    }

    // The action keeps a reference, so the Seen has to outlive it and may be read only after
    // finishing.
    static DatabaseAction recordInto(Seen& seen) {
        return [&seen](Database& db) { seen = {&db, std::this_thread::get_id()}; };
    }

    // Opens its own connection, so it sees what has been committed to the file, not the writer's
    // private view.
    std::vector<SqlRow> queryFile(const std::string& path, const std::string& sql) {
        auto db = Database::open(path);
        return dbQuery(*db, sql, {});
    }

    // The order matters: the variable needs the folder's path, and writers, being last, is
    // destroyed while both still exist.
    ScratchFolder scratch;
    ScopedEnvironment directory{"QUILLGATE_DIRECTORY", scratch.path()};
    DatabaseWriters writers;

  private:
    // True while the capture is open; it tells the destructor whether there is one left to end.
    bool capturing_ = true;
};

TEST_F(DatabaseWritersTest, OpensEachNameOnceAndRunsItsActionsOnOneWriter) {
    // Two actions share a name and the third has its own. Equal database and thread for the first
    // two, and different ones for the third, show one writer per name.
    Seen first, second, other;
    writers.queueLogDatabaseAction("Bob-12.ascension-log.sqlite3", recordInto(first));
    writers.queueLogDatabaseAction("Bob-12.ascension-log.sqlite3", recordInto(second));
    writers.queueLogDatabaseAction("Bob-13.ascension-log.sqlite3", recordInto(other));
    EXPECT_EQ(finishAndReadConsole(),
              "opening log db: Bob-12.ascension-log.sqlite3\n"
              "opening log db: Bob-13.ascension-log.sqlite3\n");
    EXPECT_EQ(first.db, second.db);
    EXPECT_EQ(first.thread, second.thread);
    EXPECT_NE(first.thread, std::this_thread::get_id());
    EXPECT_NE(first.db, other.db);
    EXPECT_NE(first.thread, other.thread);
}

TEST_F(DatabaseWritersTest, ComparesNamesExactly) {
    // The names differ only in the case of one letter and still get a database each.
    Seen upper, lower;
    writers.queueStateDatabaseAction("character-Bob.state.sqlite3", recordInto(upper));
    writers.queueStateDatabaseAction("character-bob.state.sqlite3", recordInto(lower));
    EXPECT_EQ(finishAndReadConsole(),
              "opening state db: character-Bob.state.sqlite3\n"
              "opening state db: character-bob.state.sqlite3\n");
    EXPECT_NE(upper.db, lower.db);
}

TEST_F(DatabaseWritersTest, KeepsLogAndStateDatabasesInTheirOwnFolders) {
    // The actions do nothing because opening alone creates the file. The same name in both kinds
    // gives two separate databases.
    writers.queueLogDatabaseAction("same.sqlite3", [](Database&) {});
    writers.queueStateDatabaseAction("same.sqlite3", [](Database&) {});
    EXPECT_EQ(finishAndReadConsole(), "opening log db: same.sqlite3\nopening state db: same.sqlite3\n");
    EXPECT_TRUE(std::filesystem::exists(scratch / "logs/raw/same.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(scratch / "state/same.sqlite3"));
}

TEST_F(DatabaseWritersTest, CreatesThePageloadsTableBeforeTheHandOverReturns) {
    // A shared future can be copied into both actions, and one set_value lets both go on.
    std::promise<void> release;
    auto held = release.get_future().share();
    // The action blocks its writer, so whatever the queries below find was committed without
    // waiting for the action to end.
    writers.queueLogDatabaseAction("Bob-12.ascension-log.sqlite3", [held](Database&) { held.wait(); });
    writers.queueStateDatabaseAction("character-Bob.state.sqlite3", [held](Database&) { held.wait(); });

    // The name filter leaves out SQLite's internal tables, so just the tables made by the program
    // are listed.
    const std::string tables =
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'";
    EXPECT_EQ(queryFile(scratch / "logs/raw/Bob-12.ascension-log.sqlite3", tables),
              (std::vector<SqlRow>{{"pageloads"}}));
    EXPECT_EQ(queryFile(scratch / "logs/raw/Bob-12.ascension-log.sqlite3",
                        "SELECT group_concat(name, ' ') FROM pragma_table_info('pageloads')"),
              (std::vector<SqlRow>{
                  {"idx time statusbefore statusafter statebefore stateafter sessionid requestedurl "
                   "parameters retrievedurl pagetext"}}));
    // Only log databases get the pageloads table; a state database starts empty and its actions
    // create what they need.
    EXPECT_EQ(queryFile(scratch / "state/character-Bob.state.sqlite3", tables), std::vector<SqlRow>{});
    release.set_value();
}

TEST_F(DatabaseWritersTest, RunsActionsInTheOrderQueued) {
    // Needs no lock: one writer does all the appending, and this thread reads after finishing.
    std::vector<int> order;
    for (int i = 0; i < 200; ++i)
        writers.queueStateDatabaseAction("character-Bob.state.sqlite3",
                                         [&order, i](Database&) { order.push_back(i); });
    finishAndReadConsole();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(DatabaseWritersTest, ReportsAFailingActionAndGoesOn) {
    bool ranAfter = false;
    const std::string name = "character-Bob.state.sqlite3";
    writers.queueStateDatabaseAction(name, [](Database&) { throw Failure("user error (boom)"); });
    // This error shows up twice in the console: dbExec prints the statement's failure and throws,
    // then the writer prints the exception it caught.
    writers.queueStateDatabaseAction(name,
                                     [](Database& db) { dbExec(db, "INSERT INTO missing VALUES (1)", {}); });
    // Runs on the same writer after two failures, so an exception ends its action but not the
    // writer.
    writers.queueStateDatabaseAction(name, [&ranAfter](Database&) { ranAfter = true; });
    EXPECT_EQ(finishAndReadConsole(),
              "opening state db: character-Bob.state.sqlite3\n"
              "db writer error: user error (boom)\n"
              "db exception: no such table: missing\n"
              "  for query: INSERT INTO missing VALUES (1)\n"
              "db writer error: no such table: missing\n");
    EXPECT_TRUE(ranAfter);
}

TEST_F(DatabaseWritersTest, LeavesTheMapAsItWasWhenOpeningFails) {
    // A folder in the file's place makes the open fail. Once it is removed, the same name has to
    // work.
    std::filesystem::create_directories(scratch / "logs/raw/Bob-12.ascension-log.sqlite3");
    EXPECT_THROW(writers.queueLogDatabaseAction("Bob-12.ascension-log.sqlite3", [](Database&) {}), Failure);
    std::filesystem::remove(scratch / "logs/raw/Bob-12.ascension-log.sqlite3");
    bool ran = false;
    writers.queueLogDatabaseAction("Bob-12.ascension-log.sqlite3", [&ran](Database&) { ran = true; });
    // The line is there twice because it is printed before each attempt to open. A failed attempt
    // leaves no entry behind, so the second call opens again.
    EXPECT_EQ(finishAndReadConsole(),
              "opening log db: Bob-12.ascension-log.sqlite3\n"
              "opening log db: Bob-12.ascension-log.sqlite3\n");
    EXPECT_TRUE(ran);
}

TEST_F(DatabaseWritersTest, RefusesAnUnsafeNameWithoutOpeningAnything) {
    // The slashes make the name invalid, and the exception reaches the caller directly instead of
    // being printed by a writer.
    EXPECT_THROW(writers.queueStateDatabaseAction("character-../../x.state.sqlite3", [](Database&) {}),
                 Failure);
    finishAndReadConsole();
    EXPECT_FALSE(std::filesystem::exists(scratch / "x.state.sqlite3"));
}

TEST_F(DatabaseWritersTest, FinishRunsEveryQueuedActionAndRefusesLaterOnes) {
    const std::string name = "Bob-12.ascension-log.sqlite3";
    // Actions handed in through this object go to the same writers, and it is refused after finish
    // just as writers itself is.
    const DatabaseQueues queues = writers.queues();
    for (int i = 0; i < 50; ++i) {
        queues.queueLogDatabaseAction(name, [i](Database& db) {
            dbExec(db,
                   "INSERT INTO pageloads(time, statusbefore, sessionid, requestedurl) VALUES (?, 's', 'id', "
                   "'/')",
                   {std::to_string(i)});
        });
    }
    queues.queueStateDatabaseAction("character-Bob.state.sqlite3",
                                    [](Database& db) { dbExec(db, "CREATE TABLE t(a)", {}); });
    finishAndReadConsole();
    // The times are 0 to 49, so 50 rows with a maximum of 49 show that none was lost. The cast is
    // needed because parameters are bound as texts, and as text "9" would beat "49".
    EXPECT_EQ(
        queryFile(scratch / "logs/raw/" + name, "SELECT count(*), max(CAST(time AS INTEGER)) FROM pageloads"),
        (std::vector<SqlRow>{{"50", "49"}}));
    EXPECT_EQ(queryFile(scratch / "state/character-Bob.state.sqlite3", "SELECT count(*) FROM t"),
              (std::vector<SqlRow>{{"0"}}));
    // Refused both for a name that is already open and, in the next line, for a new one.
    EXPECT_THROW(queues.queueLogDatabaseAction(name, [](Database&) {}), Failure);
    EXPECT_THROW(writers.queueStateDatabaseAction("new.sqlite3", [](Database&) {}), Failure);
}

// A writer held up (a slow disk) holds its callers back at the queue's limit,
// and every action still runs, in order, once it goes on.
TEST_F(DatabaseWritersTest, AWriterThatIsBehindHoldsItsCallersBackAndRunsEveryAction) {
    const std::string name = "character-Bob.state.sqlite3";
    // Keeps the writer inside its first action, so the actions queued behind it pile up until the
    // limit stops the caller.
    std::promise<void> gate;
    writers.queueStateDatabaseAction(name,
                                     [opened = gate.get_future().share()](Database&) { opened.wait(); });
    // Atomic because the calling thread counts up while the writer and the test thread read. The
    // two results below are touched only by the writer until it has finished.
    std::atomic<int> handed{0};
    int handedWhenTheFirstRan = -1;
    std::vector<int> ran;
    // Queueing blocks at the limit, so it happens on a thread of its own; this thread has to stay
    // free to open the gate.
    std::thread caller([&] {
        for (int i = 0; i < 200; ++i) {
            // The index is copied because the loop has moved on by the time the action runs.
            writers.queueStateDatabaseAction(name, [&, i](Database&) {
                if (i == 0) handedWhenTheFirstRan = handed;
                ran.push_back(i);
            });
            // Counted after the call returns, so a call that is being held back is not included.
            ++handed;
        }
    });
    while (handed < static_cast<int>(writerQueueLimit)) std::this_thread::yield();
    gate.set_value();
    // The join has to come before finishing: a caller still queueing would be refused, and the
    // exception would end its thread and the process.
    caller.join();
    finishAndReadConsole();
    // The held batch, the queue behind it and one more taken meanwhile, at most.
    EXPECT_LE(handedWhenTheFirstRan, static_cast<int>(2 * writerQueueLimit + 1));
    // Comparing with 0 to 199 catches a lost, repeated or reordered action in one check.
    std::vector<int> all(200);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(ran, all);
}

// A writer takes the write lock before its first read: another program that
// holds the lock makes it wait and then write, where a transaction that had
// read first could not wait for it and would fail at once.
TEST(DatabaseWriters, AWriterThatReadsBeforeItWritesWaitsForAnotherProgramsWriteLock) {
    ScratchFolder scratch;
    ScopedEnvironment directory("QUILLGATE_DIRECTORY", scratch.path());
    LockWaitWatch watch;
    const std::string name = "character-Bob.state.sqlite3";
    auto other = openDatabaseFor(FolderKind::state, name);
    dbExec(*other, "CREATE TABLE t(a)", {});
    dbExec(*other, "BEGIN IMMEDIATE", {});
    // Stays uncommitted until the writer is seen waiting, so the count the action reads tells
    // whether it waited first.
    dbExec(*other, "INSERT INTO t VALUES('theirs')", {});
    testing::internal::CaptureStdout();
    DatabaseWriters writers;
    writers.queueStateDatabaseAction(name, [&](Database& db) {
        // Reports from a destructor so that the watch hears of the end even when a statement in
        // the action throws.
        struct Ended {
            LockWaitWatch& watch;
            ~Ended() { watch.workEnded(); }
        } ended{watch};
        // Gives 1 if the read came after the other connection's commit, hence "ours after 1"; a
        // read that did not wait would give 0.
        const std::string count = *dbQuery(db, "SELECT count(*) FROM t", {}).at(0).at(0);
        dbExec(db, "INSERT INTO t VALUES(?)", {"ours after " + count});
    });
    // The commit must follow the wait; otherwise the lock might be gone before the writer asked
    // for it.
    watch.waitForASleep();
    dbExec(*other, "COMMIT", {});
    EXPECT_TRUE(writers.finish(std::chrono::hours(1)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "opening state db: " + name + "\n");
    EXPECT_EQ(dbQuery(*other, "SELECT a FROM t ORDER BY rowid", {}),
              (std::vector<SqlRow>{{"theirs"}, {"ours after 1"}}));
}

TEST(DatabaseWriters, FinishGivesUpOnABusyWriterAtTheLimit) {
    ScratchFolder scratch;
    ScopedEnvironment directory("QUILLGATE_DIRECTORY", scratch.path());
    // Shared ownership lets the action use both promises after the writers object below is gone.
    auto release = std::make_shared<std::promise<void>>();
    auto done = std::make_shared<std::promise<void>>();
    {
        DatabaseWriters writers;
        testing::internal::CaptureStdout();
        writers.queueStateDatabaseAction("busy.sqlite3",
                                         [held = release->get_future().share(), done](Database&) {
                                             held.wait();
                                             done->set_value();
                                         });
        // The action cannot end before release is set, so a limit of zero always runs out here.
        EXPECT_FALSE(writers.finish(std::chrono::milliseconds(0)));
        EXPECT_FALSE(writers.finish());
        // Ends the capture and drops its text; only the return values matter in this test.
        testing::internal::GetCapturedStdout();
    }
    // Set only after the writers object is destroyed: a destructor that waited for the busy action
    // would hang before this line.
    release->set_value();
    // Waits for the abandoned action to get past its last step, so that it is not still held when
    // the test's scratch folder goes away.
    done->get_future().wait();
}

}  // namespace
}  // namespace qg
