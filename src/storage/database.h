#pragma once
// SQLite access: every SQL statement of the program runs through dbQuery.
// A Database owns its connection; the destructor closes it. The connection is
// in serialized mode, so several threads may share it. A statement that finds
// the file locked by another connection (another program reading it, say)
// waits for the lock, a few seconds at most, before it fails.
// Each SQL text is compiled once per connection and its statement reused.
// Texts (SQL, parameters, results) are byte strings, stored one character per byte.
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/data_folders.h"

struct sqlite3;

namespace qg {

using SqlParams = std::vector<std::optional<std::string>>;
using SqlRow = std::vector<std::optional<std::string>>;

class Database {
  public:
    static constexpr std::chrono::milliseconds defaultLockWait{5000};

    // Opens the file for reading and writing, creating it when missing. Its
    // statements wait up to lockWait for a lock held elsewhere.
    static std::unique_ptr<Database> open(const std::string& path,
                                          std::chrono::milliseconds lockWait = defaultLockWait);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    sqlite3* handle() const { return db_; }

    // The prepared statements kept for reuse, under the connection's lock.
    struct Statements;
    Statements& statements() const { return *statements_; }

    // What the actions of the database's one writer remember of its rows from
    // one action to the next, in a type of their choosing (one type a
    // database). The writer forgets it whenever it takes writes back, so that
    // it never claims a row that was undone.
    template <class T>
    T& memo() {
        if (!memo_.has_value()) memo_.emplace<T>();
        return std::any_cast<T&>(memo_);
    }
    void forgetMemo() { memo_.reset(); }

  private:
    explicit Database(sqlite3* db);
    sqlite3* db_;
    std::unique_ptr<Statements> statements_;
    std::any memo_;
};

// Opens the file of that name in the data folder of that kind (see getFilePathFor).
std::unique_ptr<Database> openDatabaseFor(FolderKind kind, const std::string& name);

// Runs the first statement of the text with the parameters bound in order
// (absent as NULL, as are those not given) and gives its rows: INTEGER as
// decimal text, TEXT as it is, NULL as absent; a REAL or BLOB value fails.
// A failure prints "db exception: " and "  for query: " on the console and
// passes on as a Failure; the connection stays usable.
std::vector<SqlRow> dbQuery(Database& db, std::string_view sql, const SqlParams& params);
void dbExec(Database& db, std::string_view sql, const SqlParams& params);

// Work for a database writer: given the open database; its result is dropped.
using DatabaseAction = std::function<void(Database&)>;

}  // namespace qg
