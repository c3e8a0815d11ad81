#include "storage/database_writers.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "base/console.h"
#include "base/ending_thread.h"
#include "base/failure.h"
#include "platform/platform.h"
#include "storage/data_folders.h"

namespace qg {
namespace {

constexpr std::string_view createPageloadsTable =
    "CREATE TABLE IF NOT EXISTS pageloads(idx INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
    "time TEXT NOT NULL, statusbefore TEXT NOT NULL, statusafter TEXT, statebefore TEXT, stateafter TEXT, "
    "sessionid TEXT NOT NULL, requestedurl TEXT NOT NULL, parameters TEXT, retrievedurl TEXT, pagetext "
    "TEXT);";

// A writer's thread and its queue. The thread shares the queue, since it is
// left running when the finish limit passes.
struct Writer {
    std::shared_ptr<Channel<DatabaseAction>> channel;
    EndingThread thread;
};

bool inTransaction(Database& db) { return sqlite3_get_autocommit(db.handle()) == 0; }

void report(const std::exception& e) { consoleLine("db writer error: " + failureText(e)); }

// Runs the action inside the batch's transaction and says whether it ran. A
// failing action ends at its failing statement, which SQLite takes back alone:
// what its statements wrote before stays, as each would have on its own. What
// the database remembers of its rows may then be wrong, so it is forgotten.
bool runAction(Database& db, DatabaseAction& action) {
    try {
        // Immediate: the write lock is taken, or waited for, before the first read, so
        // that another program holding it makes the writer wait rather than fail.
        if (!inTransaction(db)) dbExec(db, "BEGIN IMMEDIATE;", {});
        action(db);
        return true;
    } catch (const std::exception& e) {
        db.forgetMemo();
        report(e);
    } catch (...) {
        db.forgetMemo();
        consoleLine("db writer error: unknown failure");
    }
    return false;
}

// Commits what the open transaction holds and says whether it did; a failed
// commit is reported and taken back whole.
bool commitOpen(Database& db) {
    try {
        if (inTransaction(db)) dbExec(db, "COMMIT;", {});
        return true;
    } catch (const std::exception& e) {
        report(e);
        db.forgetMemo();
        if (inTransaction(db)) sqlite3_exec(db.handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
        return false;
    }
}

// The actions of a batch, run in one transaction. SQLite may take a whole
// transaction back when a statement fails (always on an I/O error; on a full
// disk or a lack of memory when it cannot undo the statement alone), and a
// failed commit is taken back whole: then the actions whose writes it held run
// again, each in a transaction of its own, as they would have run without the
// batch, so that only an action that fails itself loses its writes. An action
// that commits before it waits makes the writes before it lasting. The held
// actions keep what they captured until the commit, 50 ms at most.
class Batch {
  public:
    explicit Batch(Database& db) : db_(db) { current = this; }
    ~Batch() { current = nullptr; }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    void run(DatabaseAction& action) {
        const bool ran = runAction(db_, action);
        if (!inTransaction(db_)) {
            runHeldAgain();  // taken back; or committed, and then nothing is held
        } else if (ran) {
            held_.push_back(std::move(action));
        }
    }

    void commit() {
        if (inTransaction(db_) && !commitOpen(db_)) runHeldAgain();
        held_.clear();
    }

    // The batch that this writer's thread is running, if any.
    static thread_local Batch* current;
    void heldWereCommitted() { held_.clear(); }

  private:
    void runHeldAgain() {
        std::vector<DatabaseAction> lost = std::move(held_);
        held_.clear();
        if (lost.empty()) return;
        consoleLine(
            fmt::format("db writer: the transaction was taken back; running its {} earlier action{} again",
                        lost.size(), lost.size() == 1 ? "" : "s"));
        for (DatabaseAction& action : lost) {
            runAction(db_, action);
            commitOpen(db_);
        }
    }

    Database& db_;
    std::vector<DatabaseAction> held_;  // run, their writes not yet committed
};

thread_local Batch* Batch::current = nullptr;

// How long a writer lets more actions come before it commits what it ran, and
// the longest that one commit gathers for.
constexpr auto gatheringPause = std::chrono::milliseconds(2);
constexpr auto longestGathering = std::chrono::milliseconds(50);

// Runs the actions in queue order until the channel is closed and drained. It
// takes whatever is queued at once, and what has come after a short pause, and
// commits it together: one commit costs as much as many rows, and a page's
// saves come a millisecond or two apart, so a page costs about one commit and
// a writer that falls behind catches up. With quiet times, a batch that comes
// while a browser request is being answered waits, before anything of it runs,
// for the answers to be out, but no longer than its patience from when its
// first action came; the actions that gather behind it then join it at once.
void runWriter(Database& db, Channel<DatabaseAction>& channel, QuietTimes* quiet) {
    Channel<DatabaseAction>::Time firstCame;
    for (auto batch = channel.takeAll(&firstCame); !batch.empty(); batch = channel.takeAll(&firstCame)) {
        if (quiet) quiet->awaitQuiet(firstCame);
        const auto gatheredUntil = std::chrono::steady_clock::now() + longestGathering;
        Batch transaction(db);
        for (;;) {
            for (auto& action : batch) transaction.run(action);
            if (std::chrono::steady_clock::now() >= gatheredUntil) break;
            std::this_thread::sleep_for(gatheringPause);
            if (channel.empty()) break;
            batch = channel.takeAll();
        }
        transaction.commit();
        platform::returnSurplusMemory();
    }
}

// The thread owns the database, and counts as ended once it has closed it, so
// that the finish limit covers the closing.
Writer startWriter(std::unique_ptr<Database> db, std::shared_ptr<QuietTimes> quiet) {
    auto channel = std::make_shared<Channel<DatabaseAction>>(writerQueueLimit);
    EndingThread thread([db = std::move(db), channel, quiet] { runWriter(*db, *channel, quiet.get()); });
    return Writer{std::move(channel), std::move(thread)};
}

}  // namespace

void commitBeforeWaiting(Database& db) {
    if (!inTransaction(db)) return;
    dbExec(db, "COMMIT;", {});
    if (Batch::current != nullptr) Batch::current->heldWereCommitted();
}

struct DatabaseWriters::WriterMap {
    WriterMap(FolderKind kind, std::string_view openingLabel, bool createsPageloads,
              std::shared_ptr<QuietTimes> quiet)
        : kind(kind),
          openingLabel(openingLabel),
          createsPageloads(createsPageloads),
          quiet(std::move(quiet)) {}

    const FolderKind kind;
    const std::string_view openingLabel;
    const bool createsPageloads;
    const std::shared_ptr<QuietTimes> quiet;
    std::mutex mutex;
    bool closed = false;
    std::map<std::string, Writer> writers;
};

DatabaseWriters::DatabaseWriters(std::shared_ptr<QuietTimes> quiet)
    : logMap_(std::make_unique<WriterMap>(FolderKind::sqlite3Log, "opening log db: ", true, quiet)),
      stateMap_(std::make_unique<WriterMap>(FolderKind::state, "opening state db: ", false, quiet)) {}

DatabaseWriters::~DatabaseWriters() {
    if (!finished_) finish();
}

void DatabaseWriters::queueLogDatabaseAction(const std::string& fileName, DatabaseAction action) {
    queueAction(*logMap_, fileName, std::move(action));
}

void DatabaseWriters::queueStateDatabaseAction(const std::string& fileName, DatabaseAction action) {
    queueAction(*stateMap_, fileName, std::move(action));
}

DatabaseQueues DatabaseWriters::queues() {
    auto log = [this](const std::string& name, DatabaseAction action) {
        queueLogDatabaseAction(name, std::move(action));
    };
    auto state = [this](const std::string& name, DatabaseAction action) {
        queueStateDatabaseAction(name, std::move(action));
    };
    return DatabaseQueues{log, state};
}

void DatabaseWriters::queueAction(WriterMap& map, const std::string& fileName, DatabaseAction action) {
    std::shared_ptr<Channel<DatabaseAction>> channel;
    {
        std::lock_guard lock(map.mutex);
        if (map.closed) throw Failure("the database writers have stopped; not queued for " + fileName);
        auto found = map.writers.find(fileName);
        if (found == map.writers.end()) {
            consoleLine(std::string(map.openingLabel) + fileName);
            std::unique_ptr<Database> db = openDatabaseFor(map.kind, fileName);
            if (map.createsPageloads) dbQuery(*db, createPageloadsTable, {});
            found = map.writers.emplace(fileName, startWriter(std::move(db), map.quiet)).first;
        }
        channel = found->second.channel;
    }
    // Outside the lock: a writer that is behind holds back only its own callers.
    if (!channel->put(std::move(action)))
        throw Failure("the database writers have stopped; not queued for " + fileName);
}

bool DatabaseWriters::finish(std::chrono::milliseconds limit) {
    if (finished_) return *finished_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<Writer> writers;
    for (WriterMap* map : {logMap_.get(), stateMap_.get()}) {
        std::lock_guard lock(map->mutex);
        map->closed = true;
        for (auto& [name, writer] : map->writers) writers.push_back(std::move(writer));
        map->writers.clear();
    }
    for (Writer& writer : writers) writer.channel->close();
    bool allEnded = true;
    for (Writer& writer : writers) allEnded = writer.thread.finish(deadline) && allEnded;
    finished_ = allEnded;
    return allEnded;
}

}  // namespace qg
