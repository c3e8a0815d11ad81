#include "base/ending_thread.h"

namespace qg {

void EndingThread::Mark::setEnded() {
    {
        std::lock_guard lock(mutex);
        ended = true;
    }
    endedSignal.notify_all();
}

EndingThread::~EndingThread() {
    if (thread_.joinable()) thread_.join();
}

bool EndingThread::finish(std::chrono::steady_clock::time_point deadline) {
    std::lock_guard once(mark_->finishing);
    if (mark_->finished) return *mark_->finished;
    bool ended;
    {
        std::unique_lock lock(mark_->mutex);
        ended = mark_->endedSignal.wait_until(lock, deadline, [&] { return mark_->ended; });
    }
    if (ended)
        thread_.join();
    else
        thread_.detach();
    mark_->finished = ended;
    return ended;
}

}  // namespace qg
