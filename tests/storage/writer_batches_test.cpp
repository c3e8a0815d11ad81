// Actions queued together share one transaction, each statement taking effect as it would on its own.
#include <gtest/gtest.h>

#include <future>

#include "base/failure.h"
#include "platform/scratch_folder.h"
#include "storage/database_writers.h"

namespace qg {
namespace {

using test::ScopedEnvironment;
using test::ScratchFolder;

class WriterBatchesTest : public testing::Test {
  protected:
    WriterBatchesTest() { testing::internal::CaptureStdout(); }

    // Holds the writer until every action below is queued, so that they run as one batch.
    void queueBatch(const std::vector<DatabaseAction>& actions) {
        auto release = std::make_shared<std::promise<void>>();
        writers.queueStateDatabaseAction(name, [held = release->get_future().share()](Database& db) {
            held.wait();
            dbExec(db, "CREATE TABLE IF NOT EXISTS t(a)", {});
        });
        for (const DatabaseAction& action : actions) writers.queueStateDatabaseAction(name, action);
        release->set_value();
    }

    std::string finishAndReadConsole() {
        EXPECT_TRUE(writers.finish(std::chrono::hours(1)));
        return testing::internal::GetCapturedStdout();
    }

    std::vector<SqlRow> rows() {
        auto db = Database::open(scratch / ("state/" + name));
        return dbQuery(*db, "SELECT a FROM t ORDER BY a", {});
    }

    static DatabaseAction insert(std::string value) {
        return [value](Database& db) { dbExec(db, "INSERT INTO t VALUES (?)", {value}); };
    }

    const std::string name = "character-Bob.state.sqlite3";
    ScratchFolder scratch;
    ScopedEnvironment directory{"QUILLGATE_DIRECTORY", scratch.path()};
    DatabaseWriters writers;
};

// A failing statement is taken back alone, as it would be on its own: the
// writes of its action before it stay, and the batch goes on.
TEST_F(WriterBatchesTest, AFailingActionKeepsWhatItWroteBeforeItsFailure) {
    queueBatch({insert("1"),
                [](Database& db) {
                    dbExec(db, "INSERT INTO t VALUES ('lost')", {});
                    throw Failure("user error (boom)");
                },
                insert("2")});
    EXPECT_EQ(finishAndReadConsole(), "opening state db: " + name + "\ndb writer error: user error (boom)\n");
    EXPECT_EQ(rows(), (std::vector<SqlRow>{{"1"}, {"2"}, {"lost"}}));
}

// Here a full disk makes SQLite take the whole transaction back, the writes of
// the actions before the failing one with it: those run again, each on its own.
TEST_F(WriterBatchesTest, ATransactionTakenBackWholeRunsItsEarlierActionsAgain) {
    queueBatch({insert("1"),
                [](Database& db) {
                    dbExec(db, "PRAGMA max_page_count = 3", {});  // the disk holds three pages
                    try {
                        dbExec(db, "INSERT INTO t VALUES (zeroblob(100000))", {});
                    } catch (const Failure&) {
                        dbExec(db, "PRAGMA max_page_count = 1073741823", {});
                        throw;
                    }
                },
                insert("2")});
    const std::string console = finishAndReadConsole();
    // Two actions were held (the table's and the first row's), or one should the
    // writer have committed the table alone before the rest came.
    EXPECT_NE(console.find("db writer error: database or disk is full\n"
                           "db writer: the transaction was taken back; running its "),
              std::string::npos)
        << console;
    EXPECT_EQ(rows(), (std::vector<SqlRow>{{"1"}, {"2"}}));
}

TEST_F(WriterBatchesTest, AnActionThatWaitsCommitsFirstAndTheBatchGoesOn) {
    bool openWhileWaiting = true;
    queueBatch({insert("1"),
                [this, &openWhileWaiting](Database& db) {
                    commitBeforeWaiting(db);
                    // Another connection sees the batch's rows only once they are committed.
                    auto other = Database::open(scratch / ("state/" + name));
                    openWhileWaiting = dbQuery(*other, "SELECT a FROM t", {}) != std::vector<SqlRow>{{"1"}};
                    dbExec(db, "INSERT INTO t VALUES ('2')", {});
                },
                insert("3")});
    finishAndReadConsole();
    EXPECT_FALSE(openWhileWaiting);
    EXPECT_EQ(rows(), (std::vector<SqlRow>{{"1"}, {"2"}, {"3"}}));
}

}  // namespace
}  // namespace qg
