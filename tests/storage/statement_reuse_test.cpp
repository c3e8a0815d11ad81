// A statement compiled once and run again behaves as a fresh one each time.
#include <gtest/gtest.h>

#include "base/failure.h"
#include "platform/scratch_folder.h"
#include "storage/database.h"

namespace qg {
namespace {

using test::ScratchFolder;
using Rows = std::vector<SqlRow>;

class StatementReuseTest : public testing::Test {
  protected:
    StatementReuseTest() { dbExec(*db, "CREATE TABLE t(a PRIMARY KEY, b)", {}); }

    ScratchFolder scratch;
    std::unique_ptr<Database> db = Database::open(scratch / "test.sqlite3");
};

TEST_F(StatementReuseTest, ParametersNotGivenAreNullAgain) {
    const std::string insert = "INSERT INTO t VALUES (?, ?)";
    dbExec(*db, insert, {"1", "one"});
    dbExec(*db, insert, {"2"});
    EXPECT_EQ(dbQuery(*db, "SELECT a, b FROM t ORDER BY a", {}), (Rows{{"1", "one"}, {"2", std::nullopt}}));
}

TEST_F(StatementReuseTest, AFailedRunLeavesNothingInProgress) {
    const std::string insert = "INSERT INTO t VALUES (?, ?)";
    dbExec(*db, "BEGIN", {});
    dbExec(*db, insert, {"1", "one"});
    testing::internal::CaptureStdout();
    EXPECT_THROW(dbExec(*db, insert, {"1", "again"}), Failure);
    testing::internal::GetCapturedStdout();
    dbExec(*db, insert, {"2", "two"});
    EXPECT_EQ(dbQuery(*db, "SELECT a FROM t ORDER BY a", {}), (Rows{{"1"}, {"2"}}));
    dbExec(*db, "COMMIT", {});
    EXPECT_EQ(dbQuery(*db, "SELECT count(*) FROM t", {}), (Rows{{"2"}}));
}

TEST_F(StatementReuseTest, ASchemaChangeIsSeenByAStatementCompiledBefore) {
    const std::string select = "SELECT * FROM t";
    dbExec(*db, "INSERT INTO t VALUES (1, 2)", {});
    EXPECT_EQ(dbQuery(*db, select, {}), (Rows{{"1", "2"}}));
    dbExec(*db, "ALTER TABLE t ADD COLUMN c", {});
    EXPECT_EQ(dbQuery(*db, select, {}), (Rows{{"1", "2", std::nullopt}}));
}

}  // namespace
}  // namespace qg
