/*
 * Runs SQL texts on a SQLite connection and returns the rows as optional texts. Each run takes the
 * connection's lock, fetches the statement from the cache or compiles it, binds the parameters and
 * steps to the end; the statement is then reset and the lock released, also on failure. Text is
 * converted on its way into SQLite and back on its way out. Errors are printed with their query
 * and leave as a Failure.
 */
#include "storage/database.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <map>
#include <utility>

#include "base/console.h"
#include "base/failure.h"
#include "storage/sqlite_text.h"

namespace qg {
namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// SQLite keeps only the latest error of a connection, so this must run before any other call on
// it.
[[noreturn]] void failWithSqlite(sqlite3* db) { throw Failure(sqlite3_errmsg(db)); }

Statement prepare(sqlite3* db, std::string_view sql) {
    const std::string text = bytesToSqliteText(sql);
    sqlite3_stmt* statement = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and reused. Text without a
    // statement, such as an empty one, succeeds and leaves the pointer null, which the functions
    // below accept.
    if (sqlite3_prepare_v3(db, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK)
        failWithSqlite(db);
    return Statement(statement);
}

}  // namespace

// The program issues a few dozen different texts, so the cache stays small; it
// is emptied should it ever grow past its bound.
struct Database::Statements {
    static constexpr std::size_t bound = 256;
    std::map<std::string, Statement, std::less<>> compiled;

    // The pointer stays owned by the cache and is valid only until the cache is emptied, so no
    // caller may keep it across another call. With 256 texts held, a new one finalizes them all
    // and is then stored alone.
    sqlite3_stmt* get(sqlite3* db, std::string_view sql) {
        auto found = compiled.find(sql);
        if (found != compiled.end()) return found->second.get();
        if (compiled.size() >= bound) compiled.clear();
        Statement statement = prepare(db, sql);
        sqlite3_stmt* raw = statement.get();
        if (raw != nullptr) compiled.emplace(std::string(sql), std::move(statement));
        return raw;
    }
};

namespace {

// Leaves a reused statement as a fresh one: reset, and no parameter bound.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        if (statement_ == nullptr) return;
        // A reset alone keeps the bound values. Without the second call, a later use that passes
        // fewer parameters would see old values in place of NULL.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    sqlite3_stmt* statement_;
};

int bindOne(sqlite3_stmt* statement, int index, const std::optional<std::string>& param) {
    if (!param) return sqlite3_bind_null(statement, index);
    const std::string text = bytesToSqliteText(*param);
    // SQLite makes its own copy because of SQLITE_TRANSIENT; the converted text is gone when this
    // function returns. An empty string is bound as empty text, not as NULL.
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void bind(sqlite3* db, sqlite3_stmt* statement, const SqlParams& params) {
    const int taken = statement != nullptr ? sqlite3_bind_parameter_count(statement) : 0;
    // Too many parameters fail, while too few are accepted and the rest stay NULL. A null
    // statement takes none.
    if (std::cmp_greater(params.size(), taken))
        throw Failure(fmt::format("{} parameters given to a statement that takes {}", params.size(), taken));
    // SQLite numbers parameters from 1, but columns from 0.
    for (int i = 1; const auto& param : params) {
        if (bindOne(statement, i++, param) != SQLITE_OK) failWithSqlite(db);
    }
}

std::optional<std::string> column(sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(statement, index));
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
            // The length comes from SQLite and not from a terminator, so zero bytes inside a text
            // are kept. It is asked for after the text, when it counts the UTF-8 form.
            return sqliteTextToBytes(std::string_view(text, sqlite3_column_bytes(statement, index)));
        }
        case SQLITE_FLOAT:
            throw Failure(fmt::format("column {} holds a REAL value", index + 1));
        default:
            throw Failure(fmt::format("column {} holds a BLOB value", index + 1));
    }
}

// An error part way throws, and the rows gathered so far are dropped with it.
std::vector<SqlRow> stepAll(sqlite3* db, sqlite3_stmt* statement) {
    std::vector<SqlRow> rows;
    if (statement == nullptr) return rows;
    for (;;) {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_DONE) return rows;
        if (result != SQLITE_ROW) failWithSqlite(db);
        SqlRow& row = rows.emplace_back();
        const int count = sqlite3_column_count(statement);
        for (int i = 0; i < count; ++i) row.push_back(column(statement, i));
    }
}

// Holds the connection's own lock for a whole statement, so that a failure's
// message is this statement's even when other threads share the connection.
class ConnectionLock {
  public:
    // The mutex is recursive, so SQLite's own calls on this thread can enter it again while it is
    // held here.
    explicit ConnectionLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
    ~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

  private:
    sqlite3_mutex* mutex_;
};

std::vector<SqlRow> runStatement(Database& database, std::string_view sql, const SqlParams& params) {
    sqlite3* db = database.handle();
    ConnectionLock lock(db);
    sqlite3_stmt* statement = database.statements().get(db, sql);
    // Declared after the lock and so destroyed before it: the statement is reset while other
    // threads are still kept out.
    StatementUse use(statement);
    bind(db, statement, params);
    return stepAll(db, statement);
}

}  // namespace

std::unique_ptr<Database> Database::open(const std::string& path, std::chrono::milliseconds lockWait) {
    // Zero means a library built without mutexes, where the full-mutex flag below could not
    // protect a shared connection.
    if (sqlite3_threadsafe() == 0) throw Failure("this SQLite library cannot be shared between threads");
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and has to be
        // closed. The text is copied before the close; without a handle, the result code supplies
        // it.
        const std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        sqlite3_close(db);
        throw Failure("cannot open database " + path + ": " + reason);
    }
    // A statement that meets another connection's lock retries for up to this long before it fails
    // as busy.
    sqlite3_busy_timeout(db, static_cast<int>(lockWait.count()));
    return std::unique_ptr<Database>(new Database(db));
}

Database::Database(sqlite3* db) : db_(db), statements_(std::make_unique<Statements>()) {}

Database::~Database() {
    statements_.reset();  // finalized first, so that the connection really closes
    sqlite3_close_v2(db_);
}

std::unique_ptr<Database> openDatabaseFor(FolderKind kind, const std::string& name) {
    return Database::open(getFilePathFor(kind, name));
}

std::vector<SqlRow> dbQuery(Database& db, std::string_view sql, const SqlParams& params) {
    try {
        return runStatement(db, sql, params);
    } catch (const std::exception& e) {
        consoleLine("db exception: " + failureText(e));
        consoleLine("  for query: " + std::string(sql));
        // A Failure is rethrown as the same object, keeping its exact type; any other standard
        // exception becomes a Failure with the same text.
        if (dynamic_cast<const Failure*>(&e) != nullptr) throw;
        throw Failure(failureText(e));
    }
}

void dbExec(Database& db, std::string_view sql, const SqlParams& params) { dbQuery(db, sql, params); }

}  // namespace qg
