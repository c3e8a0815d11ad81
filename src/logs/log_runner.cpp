/*
 * Runs queued log actions in batches on a thread of its own. The loop in run() ends when takeAll
 * gives an empty batch; stop() sets the deadline and closes the channel, and join() waits for the
 * loop to end. The deadline is shared between threads under mutex_.
 */
#include "logs/log_runner.h"

#include <fmt/format.h>

#include "base/console.h"
#include "base/failure.h"
#include "logs/text_log.h"

namespace qg {

// thread_ is declared last, so run() starts only once the other members are built.
LogRunner::LogRunner(LogChannel channel, std::string folder, std::shared_ptr<QuietTimes> quiet,
                     SteadyClock clock, std::chrono::microseconds pause)
    : channel_(std::move(channel)),
      folder_(std::move(folder)),
      clock_(std::move(clock)),
      pause_(pause),
      quiet_(std::move(quiet)),
      thread_([this] { run(); }) {}

LogRunner::~LogRunner() {
    stop(clock_() + std::chrono::seconds(5));
    join();
}

void LogRunner::stop(SteadyTime deadline) {
    {
        std::lock_guard lock(mutex_);
        // A later call can bring the deadline forward but never put it off, so the destructor's
        // five seconds do not extend an earlier, shorter limit.
        if (!deadline_ || deadline < *deadline_) deadline_ = deadline;
    }
    stopped_.notify_all();
    channel_->close();
}

void LogRunner::join() {
    if (thread_.joinable()) thread_.join();
}

bool LogRunner::pastDeadline() {
    std::lock_guard lock(mutex_);
    return deadline_ && clock_() >= *deadline_;
}

// A put while the runner pauses finds no sleeper to wake: the page's thread
// goes on at once. A stop ends the pause.
void LogRunner::letActionsGather() {
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, pause_, [&] { return deadline_.has_value(); });
}

void LogRunner::run() {
    LogFolderScope folder(folder_);
    LogChannel::element_type::Time firstCame;
    for (auto batch = channel_->takeAll(&firstCame); !batch.empty(); batch = channel_->takeAll(&firstCame)) {
        if (quiet_) quiet_->awaitQuiet(firstCame);
        std::size_t dropped = 0;
        for (LogAction& action : batch) {
            // Checked before each action: one already running is not cut short, and those left
            // over are only counted.
            if (pastDeadline()) {
                ++dropped;
                continue;
            }
            try {
                action();
            } catch (const std::exception& e) {
                consoleLine("writelog error: " + failureText(e));
            }
        }
        if (dropped > 0)
            consoleLine(
                fmt::format("writelog error: {} log line{} not written: the stop's time limit had passed",
                            dropped, dropped == 1 ? "" : "s"));
        letActionsGather();
    }
}

}  // namespace qg
