#pragma once
// The short tasks that requests start beside themselves: a data-file update, an
// API status preload, a log compression. Each runs at once on a thread of the
// tasks' own pool, and the request never waits for it. The owner ends them:
// finish() asks them to stop, waits for them up to a deadline and joins their
// threads; a task still busy then is left to end with the process, so a task
// owns (by value or shared pointer) everything it uses.
#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

#include "base/thread_pool.h"

namespace qg {

using BackgroundTask = std::function<void(std::stop_token)>;

class BackgroundTasks {
  public:
    BackgroundTasks();
    // Finishes with a limit of five seconds from now, unless finish() ran already.
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    // Starts the task at once (or throws, as the pool does, when no thread can
    // be had for it). A failure that leaves it ends that task only and
    // is printed on the console as the label followed by its text. Once
    // finish() has begun, a task is not started, and start says false.
    bool start(std::string failureLabel, BackgroundTask task);

    // Starts no more tasks, asks the running ones to stop, and waits until they
    // have ended or the deadline has passed; says whether all of them ended.
    bool finish(std::chrono::steady_clock::time_point deadline);

    // How many tasks are running now.
    std::size_t running() const;

  private:
    ThreadPool pool_;
};

}  // namespace qg
