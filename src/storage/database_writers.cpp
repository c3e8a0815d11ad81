#include "storage/database_writers.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "base/console.h"
#include "base/failure.h"
#include "storage/data_folders.h"

namespace qg {
namespace {

constexpr std::string_view createPageloadsTable =
    "CREATE TABLE IF NOT EXISTS pageloads(idx INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, time TEXT NOT NULL, "
    "statusbefore TEXT NOT NULL, statusafter TEXT, statebefore TEXT, stateafter TEXT, sessionid TEXT NOT NULL, "
    "requestedurl TEXT NOT NULL, parameters TEXT, retrievedurl TEXT, pagetext TEXT);";

void runAction(Database& db, DatabaseAction& action) {
    try {
        action(db);
    } catch (const std::exception& e) {
        consoleLine("db writer error: " + failureText(e));
    } catch (...) {
        consoleLine("db writer error: unknown failure");
    }
}

// Runs the actions in queue order until the channel is closed and drained. It
// takes whatever is queued at once, so that a batch can later share one commit.
void runWriter(Database& db, Channel<DatabaseAction>& channel) {
    for (auto batch = channel.takeAll(); !batch.empty(); batch = channel.takeAll())
        for (auto& action : batch) runAction(db, action);
}

}  // namespace

// Which writers have ended; shared with the writer threads, which may outlive
// the DatabaseWriters when the finish limit passes.
struct DatabaseWriters::EndSignal {
    std::mutex mutex;
    std::condition_variable changed;
};

struct WriterHandle {
    std::shared_ptr<Channel<DatabaseAction>> channel;
    std::shared_ptr<bool> ended;  // under EndSignal::mutex
    std::thread thread;
};

struct DatabaseWriters::WriterMap {
    WriterMap(FolderKind kind, std::string_view openingLabel, bool createsPageloads)
        : kind(kind), openingLabel(openingLabel), createsPageloads(createsPageloads) {}

    const FolderKind kind;
    const std::string_view openingLabel;
    const bool createsPageloads;
    std::mutex mutex;
    bool closed = false;
    std::map<std::string, WriterHandle> writers;
};

DatabaseWriters::DatabaseWriters()
    : logMap_(std::make_unique<WriterMap>(FolderKind::sqlite3Log, "opening log db: ", true)),
      stateMap_(std::make_unique<WriterMap>(FolderKind::state, "opening state db: ", false)),
      ends_(std::make_shared<EndSignal>()) {}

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
    return DatabaseQueues{
        [this](const std::string& name, DatabaseAction action) { queueLogDatabaseAction(name, std::move(action)); },
        [this](const std::string& name, DatabaseAction action) { queueStateDatabaseAction(name, std::move(action)); }};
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
            WriterHandle writer{std::make_shared<Channel<DatabaseAction>>(), std::make_shared<bool>(false), {}};
            writer.thread = std::thread([db = std::move(db), channel = writer.channel, ended = writer.ended,
                                         ends = ends_]() mutable {
                runWriter(*db, *channel);
                db.reset();
                {
                    std::lock_guard endLock(ends->mutex);
                    *ended = true;
                }
                ends->changed.notify_all();
            });
            found = map.writers.emplace(fileName, std::move(writer)).first;
        }
        channel = found->second.channel;
    }
    channel->put(std::move(action));
}

bool DatabaseWriters::finish(std::chrono::milliseconds limit) {
    if (finished_) return *finished_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<WriterHandle> writers;
    for (WriterMap* map : {logMap_.get(), stateMap_.get()}) {
        std::lock_guard lock(map->mutex);
        map->closed = true;
        for (auto& [name, writer] : map->writers) writers.push_back(std::move(writer));
        map->writers.clear();
    }
    for (auto& writer : writers) writer.channel->close();

    std::vector<bool> ended;
    {
        std::unique_lock lock(ends_->mutex);
        auto allEnded = [&] { return std::ranges::all_of(writers, [](auto& writer) { return *writer.ended; }); };
        ends_->changed.wait_until(lock, deadline, allEnded);
        for (auto& writer : writers) ended.push_back(*writer.ended);
    }
    for (std::size_t i = 0; i < writers.size(); ++i) {
        if (ended[i])
            writers[i].thread.join();
        else
            writers[i].thread.detach();
    }
    finished_ = std::ranges::all_of(ended, [](bool e) { return e; });
    return *finished_;
}

}  // namespace qg
