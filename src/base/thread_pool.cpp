#include "base/thread_pool.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace qg {

struct ThreadPool::Shared : std::enable_shared_from_this<Shared> {
    struct Worker {
        std::thread thread;
        bool ended = false;  // under mutex: the thread has left its loop
    };

    explicit Shared(std::chrono::steady_clock::duration idleLimit) : idleLimit(idleLimit) {}

    const std::chrono::steady_clock::duration idleLimit;
    mutable std::mutex mutex;
    std::condition_variable queued;  // a task was queued, or finishing began
    std::condition_variable ended;   // a thread ended
    std::deque<PoolTask> tasks;      // each has an idle thread, or a new one, coming for it
    std::list<Worker> workers;
    std::size_t idle = 0;     // threads waiting for a task
    std::size_t live = 0;     // threads not ended
    std::size_t running = 0;  // tasks queued or running
    bool closed = false;
    std::optional<bool> finished;
    std::stop_source stop;

    // With mutex held: joins the threads that have ended.
    void reap() {
        std::erase_if(workers, [](Worker& worker) {
            if (!worker.ended) return false;
            worker.thread.join();
            return true;
        });
    }

    void serve(Worker& self) {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            bool woken = queued.wait_for(lock, idleLimit, [&] { return !tasks.empty() || closed; });
            --idle;
            if (!woken || tasks.empty()) break;
            PoolTask task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task(stop.get_token());
            task = nullptr;  // what it holds goes before it counts as ended
            lock.lock();
            --running;
        }
        self.ended = true;
        --live;
        ended.notify_all();
    }

    // With mutex held.
    void startWorker() {
        Worker& worker = workers.emplace_back();
        try {
            worker.thread = std::thread([shared = shared_from_this(), &worker] { shared->serve(worker); });
        } catch (const std::exception&) {
            workers.pop_back();
            throw;
        }
        ++live;
    }
};

ThreadPool::ThreadPool(std::chrono::steady_clock::duration idleLimit)
    : shared_(std::make_shared<Shared>(idleLimit)) {}

ThreadPool::~ThreadPool() { finish(std::chrono::steady_clock::now() + std::chrono::seconds(5)); }

bool ThreadPool::start(PoolTask task) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->closed) return false;
    shared_->reap();
    shared_->tasks.push_back(std::move(task));
    if (shared_->idle < shared_->tasks.size()) {
        try {
            shared_->startWorker();
        } catch (const std::exception&) {
            shared_->tasks.pop_back();
            throw;
        }
    }
    ++shared_->running;
    shared_->queued.notify_one();
    return true;
}

bool ThreadPool::finish(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(shared_->mutex);
    if (shared_->finished) return *shared_->finished;
    shared_->closed = true;
    shared_->stop.request_stop();
    shared_->queued.notify_all();
    shared_->finished = shared_->ended.wait_until(lock, deadline, [&] { return shared_->live == 0; });
    // A thread that has ended touches nothing under the lock again, so it is joined with the lock held. A
    // busy one keeps its entry, which it marks when it ends, and the shared part, which it holds.
    shared_->reap();
    for (Shared::Worker& worker : shared_->workers) worker.thread.detach();
    return *shared_->finished;
}

std::size_t ThreadPool::running() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->running;
}

std::size_t ThreadPool::threads() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->live;
}

}  // namespace qg
