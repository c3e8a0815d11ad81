#pragma once
// Holds the stand-in's answers back until it is opened (at the latest when it ends).
#include <condition_variable>
#include <mutex>

namespace qg::test {

class Gate {
  public:
    ~Gate() { open(); }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace qg::test
