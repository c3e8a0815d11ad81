#include "logs/log_runner.h"

#include "base/console.h"
#include "base/failure.h"
#include "logs/text_log.h"

namespace qg {

LogRunner::LogRunner(LogChannel channel, std::string folder, SteadyClock clock)
    : channel_(std::move(channel)),
      folder_(std::move(folder)),
      clock_(std::move(clock)),
      thread_([this] { run(); }) {}

LogRunner::~LogRunner() {
    stop(clock_() + std::chrono::seconds(5));
    join();
}

void LogRunner::stop(SteadyTime deadline) {
    {
        std::lock_guard lock(mutex_);
        if (!deadline_ || deadline < *deadline_) deadline_ = deadline;
    }
    channel_->close();
}

void LogRunner::join() {
    if (thread_.joinable()) thread_.join();
}

bool LogRunner::pastDeadline() {
    std::lock_guard lock(mutex_);
    return deadline_ && clock_() >= *deadline_;
}

void LogRunner::run() {
    LogFolderScope folder(folder_);
    while (auto action = channel_->take()) {
        if (pastDeadline()) continue;
        try {
            (*action)();
        } catch (const std::exception& e) {
            consoleLine("writelog error: " + failureText(e));
        }
    }
}

}  // namespace qg
