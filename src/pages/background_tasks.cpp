/*
 * Runs tasks on threads of their own and ends them within a time limit. The shared block, guarded
 * by its mutex, holds the thread list, the running count and the closed flag. Each thread also
 * owns a reference to it, so a task that outlasts the object can still report its end. finish bars
 * new tasks, requests a stop, waits, then joins or detaches.
 */
#include "pages/background_tasks.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "base/console.h"
#include "base/failure.h"

namespace qg {

struct BackgroundTasks::Shared {
    struct Entry {
        std::jthread thread;
        std::shared_ptr<bool> done;  // under mutex: the task has returned
    };

    mutable std::mutex mutex;
    std::condition_variable ended;
    std::list<Entry> entries;
    std::size_t running = 0;
    bool closed = false;
    std::optional<bool> finished;

    // With mutex held: joins the threads whose tasks have returned.
    void reap() {
        std::erase_if(entries, [](Entry& entry) {
            if (!*entry.done) return false;
            // Joining under the mutex can't deadlock: a task sets its flag in its last locked
            // section and takes the mutex no more.
            entry.thread.join();
            return true;
        });
    }
};

BackgroundTasks::BackgroundTasks() : shared_(std::make_shared<Shared>()) {}

BackgroundTasks::~BackgroundTasks() { finish(std::chrono::steady_clock::now() + std::chrono::seconds(5)); }

void BackgroundTasks::start(std::string failureLabel, BackgroundTask task) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->closed) return;
    shared_->reap();
    auto done = std::make_shared<bool>(false);
    ++shared_->running;
    auto& entry = shared_->entries.emplace_back(Shared::Entry{{}, done});
    // The mutex is held until the thread is stored, so a task that ends at once can't be marked
    // done before its entry is complete.
    entry.thread = std::jthread([shared = shared_, done, label = std::move(failureLabel),
                                 task = std::move(task)](std::stop_token stop) {
        try {
            task(stop);
        } catch (const std::exception& e) {
            consoleLine(label + failureText(e));
        }
        {
            std::lock_guard lock(shared->mutex);
            *done = true;
            --shared->running;
        }
        shared->ended.notify_all();
    });
}

bool BackgroundTasks::finish(std::chrono::steady_clock::time_point deadline) {
    std::list<Shared::Entry> entries;
    {
        std::unique_lock lock(shared_->mutex);
        // A later call, such as the destructor's after an explicit finish, gets the first result
        // without waiting again.
        if (shared_->finished) return *shared_->finished;
        shared_->closed = true;
        for (auto& entry : shared_->entries) entry.thread.request_stop();
        shared_->finished = shared_->ended.wait_until(lock, deadline, [&] { return shared_->running == 0; });
        entries = std::move(shared_->entries);
    }
    for (auto& entry : entries) {
        std::lock_guard lock(shared_->mutex);
        // Tasks past the deadline are detached, as destroying a joinable jthread would wait for
        // them.
        if (*entry.done)
            entry.thread.join();
        else
            entry.thread.detach();
    }
    return *shared_->finished;
}

std::size_t BackgroundTasks::running() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->running;
}

}  // namespace qg
