#pragma once
// The page-load logging thread. The page step hands it the log work of each page
// it fetched (the status loads, then logTurnData); the thread runs the works one
// at a time, in the order they were handed over, so that rows and entries stand
// in the order in which the pages were fetched, and apart from the requests, so
// that a slow status load or log never delays an answer. The server keeps one
// for the whole program, so that the order holds across sessions.
//
// A work that fails is reported on the console and the thread goes on: a
// ConnectionException (a session no longer logged in, say) as
// "processpage logging error: " and its text, any other failure as
// "page-load log error: " and its text.
//
// While a browser request is being answered, the next work waits for the
// answers to be out (QuietTimes), but no longer than its patience.
//
// The worker owns its thread; what the thread uses is shared with it, so that a
// thread left running past a deadline outlives the worker safely.
#include <chrono>
#include <functional>
#include <memory>

#include "base/ending_thread.h"
#include "base/quiet_times.h"

namespace qg {

using PageLoadWork = std::function<void()>;

// How many pages' works may wait: a worker that has fallen behind (a slow disk)
// holds the next page's step back, so that its backlog stays bounded.
inline constexpr std::size_t pageLoadQueueLimit = 16;

class PageLoadWorker {
  public:
    // Without quiet times the works run as soon as they come.
    explicit PageLoadWorker(std::shared_ptr<QuietTimes> quiet = nullptr);
    // Finishes with a limit of five seconds from now, unless finish() ran already.
    ~PageLoadWorker();
    PageLoadWorker(const PageLoadWorker&) = delete;
    PageLoadWorker& operator=(const PageLoadWorker&) = delete;

    // Queues the work and returns, at once unless pageLoadQueueLimit works are
    // waiting; dropped once finish() has begun.
    void hand(PageLoadWork work);

    // Takes no more work and lets what is queued run, in order, until the
    // deadline; a work not begun by then is dropped, and the console says
    // "page-load log error: a page was not logged: …" for it. Waits until the thread has
    // ended or the deadline has passed, and says whether it ended; a thread still
    // busy then is left to end with the process. Later calls give the same answer.
    bool finish(std::chrono::steady_clock::time_point deadline);

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    EndingThread thread_;
};

}  // namespace qg
