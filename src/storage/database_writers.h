#pragma once
// The per-character databases, each owned by one writer thread that runs the
// actions queued for it in order. A database is opened on its first action and
// stays open, with its writer, until the DatabaseWriters end. Handing over an
// action only queues it: the caller never waits and never sees its result.
// While a browser request is being answered, a writer holds its next batch of
// actions back until the answers are out (QuietTimes), but no longer than the
// patience from when the batch's first action came; what gathers behind a
// batch that has begun joins it at once.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/quiet_times.h"
#include "storage/database.h"

namespace qg {

using QueueDatabaseActionFn = std::function<void(const std::string& fileName, DatabaseAction action)>;

// The two hand-over operations as the server passes them on to the sessions.
// They must not be called after the DatabaseWriters that made them have ended.
struct DatabaseQueues {
    QueueDatabaseActionFn queueLogDatabaseAction;
    QueueDatabaseActionFn queueStateDatabaseAction;
};

inline constexpr std::chrono::milliseconds defaultFinishLimit{5000};

// How many actions may wait for a writer before the next caller waits for it:
// enough for a few pages' saves and rows, so that only a writer that has fallen
// behind (a slow disk) holds its callers back, and its backlog stays bounded.
inline constexpr std::size_t writerQueueLimit = 16;

// A writer runs the actions queued together in one transaction; a failing
// statement is taken back alone, so that each statement takes effect as it
// would on its own; should SQLite take the whole transaction back (an I/O error, say)
// or its commit fail, the actions it held run again, each in a
// transaction of its own, and the console says so. An action that
// is about to wait on something outside the database (a page fetch) calls this
// first: what the batch has written so far, its own writes included, is
// committed, so that no transaction stays open while it waits; the rest of the
// action runs without one. Does nothing when no transaction is open.
void commitBeforeWaiting(Database& db);

class DatabaseWriters {
  public:
    // Without quiet times the actions run as soon as they come.
    explicit DatabaseWriters(std::shared_ptr<QuietTimes> quiet = nullptr);
    // Finishes with the default time limit, unless finish() ran already.
    ~DatabaseWriters();
    DatabaseWriters(const DatabaseWriters&) = delete;
    DatabaseWriters& operator=(const DatabaseWriters&) = delete;

    // Queues the action for the log database of that file name in the "sqlite3 log"
    // folder, waiting while writerQueueLimit actions wait for its writer. The first action for a name opens
    // the database and creates its pageloads table in the caller's thread; a failure there passes to the
    // caller and the next action for the name tries again. Fails once finish() has begun.
    void queueLogDatabaseAction(const std::string& fileName, DatabaseAction action);
    // The same for the state database of that file name in the "state" folder; no table is created.
    void queueStateDatabaseAction(const std::string& fileName, DatabaseAction action);

    DatabaseQueues queues();

    // Refuses further actions, lets every queued action run, closes the databases
    // and joins the writers, waiting at most the limit. A writer still busy then is
    // left to end with the process; the result says whether all of them ended.
    bool finish(std::chrono::milliseconds limit = defaultFinishLimit);

  private:
    struct WriterMap;
    static void queueAction(WriterMap& map, const std::string& fileName, DatabaseAction action);

    std::unique_ptr<WriterMap> logMap_;
    std::unique_ptr<WriterMap> stateMap_;
    std::optional<bool> finished_;
};

}  // namespace qg
