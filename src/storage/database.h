#pragma once
// SQLite access: every SQL statement of the program runs through dbQuery.
// A Database owns its connection; the destructor closes it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace qg {

using SqlParams = std::vector<std::optional<std::string>>;
using SqlRow = std::vector<std::optional<std::string>>;

class Database {
public:
    // Opens the file for reading and writing, creating it when missing.
    static std::unique_ptr<Database> open(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    sqlite3* handle() const { return db_; }

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

// Runs the first statement of the text with the parameters bound in order
// (absent as NULL) and gives its rows. A failure prints "db exception: " and
// "  for query: " on the console and passes on.
std::vector<SqlRow> dbQuery(Database& db, std::string_view sql, const SqlParams& params);
void dbExec(Database& db, std::string_view sql, const SqlParams& params);

// Work for a database writer: given the open database; its result is dropped.
using DatabaseAction = std::function<void(Database&)>;

}  // namespace qg
