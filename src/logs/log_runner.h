#pragma once
// The log-action runner: one thread that takes the log channel's actions in
// order and runs each, so the text logs need no locks. A failure that leaves an
// action is printed as "writelog error: " and its text, and the runner goes on.
// The runner owns its thread; the channel is shared with every producer.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/quiet_times.h"
#include "session/ref_type.h"

namespace qg {

using SteadyTime = std::chrono::steady_clock::time_point;
using SteadyClock = std::function<SteadyTime()>;

class LogRunner {
  public:
    // Starts the runner on the channel. The actions it runs append to files in
    // the folder (the working directory when empty). With quiet times, a batch
    // that comes while a browser request is being answered waits for the
    // answers to be out, but no longer than its patience from when its first
    // action came. After each batch the runner lets the next actions gather for
    // the pause (until a stop), so that a page's many lines wake it a few times
    // rather than once each.
    explicit LogRunner(
        LogChannel channel, std::string folder = {}, std::shared_ptr<QuietTimes> quiet = nullptr,
        SteadyClock clock = [] { return std::chrono::steady_clock::now(); },
        std::chrono::microseconds pause = std::chrono::milliseconds(1));
    // Stops as stop() with a limit of five seconds from now, then joins.
    ~LogRunner();
    LogRunner(const LogRunner&) = delete;
    LogRunner& operator=(const LogRunner&) = delete;

    // Closes the channel: what is queued still runs, in order, until the
    // deadline; an action not begun by then is dropped, and the console says
    // how many with "writelog error: ". Does not wait.
    void stop(SteadyTime deadline);
    // Waits until the runner has ended; it ends only after stop().
    void join();

  private:
    void run();
    bool pastDeadline();
    void letActionsGather();

    LogChannel channel_;
    std::string folder_;
    SteadyClock clock_;
    std::chrono::microseconds pause_;
    std::shared_ptr<QuietTimes> quiet_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::optional<SteadyTime> deadline_;
    std::thread thread_;
};

}  // namespace qg
