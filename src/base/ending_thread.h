#pragma once
// A thread that marks its own end. Its owner tells the body to end by the
// body's own means (closing its channel, say), then finish(deadline) waits
// for the mark until the deadline: a thread that has ended is joined, one
// still busy is left to end with the process. So the body owns, by value or
// shared pointer, everything it uses; it counts as ended once it has returned
// and let go of what it holds, so that the deadline covers that too.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace qg {

class EndingThread {
  public:
    // Starts the body at once. The body must not let an exception out.
    template <class Body>
    explicit EndingThread(Body body)
        : mark_(std::make_shared<Mark>()),
          thread_([mark = mark_, held = std::optional<Body>(std::move(body))]() mutable {
              (*held)();
              held.reset();
              mark->setEnded();
          }) {}

    // Joins a thread that finish() has not handled; the owner has told it to end.
    ~EndingThread();
    EndingThread(EndingThread&&) noexcept = default;
    EndingThread& operator=(EndingThread&&) = delete;

    // Waits until the thread has ended or the deadline has passed, and says
    // whether it ended. The first call decides: a later one, or one made
    // meanwhile, waits for that answer and gives it again.
    bool finish(std::chrono::steady_clock::time_point deadline);

  private:
    struct Mark {
        std::mutex finishing;  // held through a whole finish()
        std::optional<bool> finished;
        std::mutex mutex;
        std::condition_variable endedSignal;
        bool ended = false;  // under mutex

        void setEnded();
    };

    std::shared_ptr<Mark> mark_;
    std::thread thread_;
};

}  // namespace qg
