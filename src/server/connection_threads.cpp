#include "server/connection_threads.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>

#include "base/console.h"
#include "base/failure.h"
#include "base/thread_pool.h"

namespace qg {

struct ConnectionThreads::Shared {
    struct Entry {
        std::shared_ptr<TcpStream> stream;
        bool reading = true;  // under mutex
    };

    mutable std::mutex mutex;
    std::condition_variable ended;
    std::list<Entry> entries;  // the connections being served
    bool closed = false;
    std::optional<bool> finished;
    // Last, so that its threads are ended before what they reach is gone.
    ThreadPool pool;

    void serve(std::list<Entry>::iterator entry, const ConnectionWork& work) {
        TcpStream& stream = *entry->stream;
        auto requestRead = [&] {
            std::lock_guard lock(mutex);
            entry->reading = false;
        };
        try {
            work(stream, requestRead);
        } catch (const std::exception& e) {
            consoleLine("connection thread failed: " + failureText(e));
        }
        stream.close();
        {
            std::lock_guard lock(mutex);
            entries.erase(entry);
        }
        ended.notify_all();
    }
};

ConnectionThreads::ConnectionThreads() : shared_(std::make_shared<Shared>()) {}

ConnectionThreads::~ConnectionThreads() {
    finish(std::chrono::steady_clock::now() + std::chrono::seconds(5));
}

void ConnectionThreads::start(TcpStream stream, ConnectionWork work) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->closed) {
        stream.close();
        return;
    }
    // Counted from here; a connection that gets no thread is taken back under the lock held here.
    auto entry = shared_->entries.insert(shared_->entries.end(),
                                         Shared::Entry{std::make_shared<TcpStream>(std::move(stream))});
    try {
        shared_->pool.start([shared = shared_, entry, work = std::move(work)](std::stop_token) {
            shared->serve(entry, work);
        });
    } catch (const std::exception& e) {  // threads or memory running short
        entry->stream->close();
        shared_->entries.erase(entry);
        throw AcceptFailure(true, "cannot start a thread for the connection: " + std::string(e.what()));
    }
}

void ConnectionThreads::interruptReading() {
    std::lock_guard lock(shared_->mutex);
    for (auto& entry : shared_->entries)
        if (entry.reading) entry.stream->interrupt();
}

bool ConnectionThreads::finish(std::chrono::steady_clock::time_point deadline) {
    bool clean;
    {
        std::unique_lock lock(shared_->mutex);
        if (shared_->finished) return *shared_->finished;
        shared_->closed = true;
        clean = shared_->ended.wait_until(lock, deadline, [&] { return shared_->entries.empty(); });
        shared_->finished = clean;
        for (auto& entry : shared_->entries) entry.stream->interrupt();
    }
    // When every connection has ended, their threads are only finishing up and are joined. Otherwise the
    // ones interrupted now are left to end with the process, as a thread busy past the deadline is.
    auto now = std::chrono::steady_clock::now();
    shared_->pool.finish(clean ? now + std::chrono::seconds(5) : now);
    return clean;
}

std::size_t ConnectionThreads::running() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->entries.size();
}

}  // namespace qg
