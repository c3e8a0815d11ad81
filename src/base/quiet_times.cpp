#include "base/quiet_times.h"

namespace qg {

QuietTimes::Answering::Answering(QuietTimes& times) : times_(times) {
    std::lock_guard lock(times_.mutex_);
    ++times_.answering_;
}

QuietTimes::Answering::~Answering() {
    std::lock_guard lock(times_.mutex_);
    if (--times_.answering_ == 0) times_.quiet_.notify_all();
}

void QuietTimes::awaitQuiet(std::chrono::steady_clock::time_point came) {
    std::unique_lock lock(mutex_);
    quiet_.wait_until(lock, came + patience_, [&] { return answering_ == 0 || open_; });
}

void QuietTimes::open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    quiet_.notify_all();
}

}  // namespace qg
