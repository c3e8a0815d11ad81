#pragma once
// Threads for tasks that their callers don't wait for. A task runs at once on
// an idle thread of the pool, or on a new one; a thread that has had no task
// for the idle limit ends. The owner ends them: finish() takes no more tasks,
// asks the running ones to stop, waits for them up to a deadline and joins the
// threads; a thread still busy then is left to end with the process, so a task
// owns (by value or shared pointer) everything it uses.
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace qg {

// A task must not let an exception out: the pool has no one to give it to.
using PoolTask = std::function<void(std::stop_token)>;

class ThreadPool {
  public:
    explicit ThreadPool(std::chrono::steady_clock::duration idleLimit = std::chrono::seconds(10));
    // Finishes with a limit of five seconds from now, unless finish() ran already.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Runs the task on an idle thread, or starts a thread for it. Once
    // finishing has begun it runs nothing and says false. When no thread is
    // idle and none can be started, throws what starting one threw (threads or
    // memory running short) and keeps nothing of the task.
    bool start(PoolTask task);

    // Runs no more tasks, asks the running ones to stop, and waits until they
    // have ended or the deadline has passed; says whether all of them ended.
    bool finish(std::chrono::steady_clock::time_point deadline);

    // How many tasks are running or about to.
    std::size_t running() const;
    // How many threads the pool holds, busy or idle.
    std::size_t threads() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace qg
