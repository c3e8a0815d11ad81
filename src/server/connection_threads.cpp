#include "server/connection_threads.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "base/console.h"
#include "base/failure.h"

namespace qg {

struct ConnectionThreads::Shared {
    struct Entry {
        std::thread thread;
        std::shared_ptr<TcpStream> stream;
        bool reading = true;  // under mutex
        bool done = false;    // under mutex
    };

    mutable std::mutex mutex;
    std::condition_variable ended;
    std::list<std::shared_ptr<Entry>> entries;
    std::size_t running = 0;
    bool closed = false;
    std::optional<bool> finished;

    // With mutex held.
    void reap() {
        std::erase_if(entries, [](const std::shared_ptr<Entry>& entry) {
            if (!entry->done) return false;
            entry->thread.join();
            return true;
        });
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
    shared_->reap();
    auto entry = std::make_shared<Shared::Entry>();
    entry->stream = std::make_shared<TcpStream>(std::move(stream));
    try {
        entry->thread = std::thread([shared = shared_, entry, work = std::move(work)] {
            auto requestRead = [&] {
                std::lock_guard lock(shared->mutex);
                entry->reading = false;
            };
            try {
                work(*entry->stream, requestRead);
            } catch (const std::exception& e) {
                consoleLine("connection thread failed: " + failureText(e));
            }
            entry->stream->close();
            {
                std::lock_guard lock(shared->mutex);
                entry->done = true;
                --shared->running;
            }
            shared->ended.notify_all();
        });
    } catch (const std::exception& e) {  // threads or memory running short
        entry->stream->close();
        throw AcceptFailure(true, "cannot start a thread for the connection: " + std::string(e.what()));
    }
    // Counted only once started; the thread counts itself off under the lock held here.
    ++shared_->running;
    shared_->entries.push_back(entry);
}

void ConnectionThreads::interruptReading() {
    std::lock_guard lock(shared_->mutex);
    for (auto& entry : shared_->entries)
        if (entry->reading && !entry->done) entry->stream->interrupt();
}

bool ConnectionThreads::finish(std::chrono::steady_clock::time_point deadline) {
    std::list<std::shared_ptr<Shared::Entry>> entries;
    {
        std::unique_lock lock(shared_->mutex);
        if (shared_->finished) return *shared_->finished;
        shared_->closed = true;
        shared_->finished = shared_->ended.wait_until(lock, deadline, [&] { return shared_->running == 0; });
        for (auto& entry : shared_->entries)
            if (!entry->done) entry->stream->interrupt();
        entries = std::move(shared_->entries);
    }
    for (auto& entry : entries) {
        std::lock_guard lock(shared_->mutex);
        if (entry->done)
            entry->thread.join();
        else
            entry->thread.detach();
    }
    return *shared_->finished;
}

std::size_t ConnectionThreads::running() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->running;
}

}  // namespace qg
