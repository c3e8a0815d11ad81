#pragma once
// Work that can wait yields to the browser. While a browser request is being
// answered (from the moment it was read until its answer is sent), a
// background worker (the page-load log, the text logs, the database writers)
// holds its next job back until the answers are out, since on a shared machine
// it would slow the answer down; but never longer than its patience from when
// the job came, so that under unbroken load it still keeps up. Jobs keep their
// order and none is dropped.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace qg {

class QuietTimes {
  public:
    // A request being answered, from its construction to its end.
    class Answering {
      public:
        explicit Answering(QuietTimes& times);
        ~Answering();
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;

      private:
        QuietTimes& times_;
    };

    // Patience: how long a job may be held back, from the moment it came.
    explicit QuietTimes(std::chrono::milliseconds patience = std::chrono::milliseconds(20))
        : patience_(patience) {}

    // Waits until no request is being answered, the job that came at that
    // moment has waited its patience, or the times are open for good.
    void awaitQuiet(std::chrono::steady_clock::time_point came);

    // Nobody waits any more, from now on: the program is stopping, and what is
    // queued runs at once.
    void open();

  private:
    const std::chrono::milliseconds patience_;
    std::mutex mutex_;
    std::condition_variable quiet_;
    std::size_t answering_ = 0;  // under mutex
    bool open_ = false;          // under mutex
};

}  // namespace qg
