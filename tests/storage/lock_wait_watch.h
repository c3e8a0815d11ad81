#pragma once
// A test's view of SQLite waiting for a lock: the system's file layer made the
// default, noting each time a connection sleeps, as a statement that finds the
// file locked does while it waits.
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>

namespace qg::test {

class LockWaitWatch {
  public:
    LockWaitWatch() : base_(sqlite3_vfs_find(nullptr)), vfs_(*base_) {
        watching = this;
        vfs_.zName = "lock-wait-watch";
        vfs_.xSleep = [](sqlite3_vfs*, int microseconds) {
            watching->noteSleep();
            return watching->base_->xSleep(watching->base_, microseconds);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~LockWaitWatch() {
        sqlite3_vfs_unregister(&vfs_);
        watching = nullptr;
    }
    LockWaitWatch(const LockWaitWatch&) = delete;
    LockWaitWatch& operator=(const LockWaitWatch&) = delete;

    // Until a connection sleeps, or the work that should have slept has ended.
    void waitForASleep() {
        std::unique_lock lock(mutex_);
        slept_.wait(lock, [&] { return sleeps_ > 0 || ended_; });
        sleeps_ = 0;
        ended_ = false;
    }
    void workEnded() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        slept_.notify_all();
    }

  private:
    void noteSleep() {
        std::lock_guard lock(mutex_);
        ++sleeps_;
        slept_.notify_all();
    }

    static inline LockWaitWatch* watching = nullptr;
    sqlite3_vfs* base_;
    sqlite3_vfs vfs_;
    std::mutex mutex_;
    std::condition_variable slept_;
    int sleeps_ = 0;
    bool ended_ = false;
};

}  // namespace qg::test
