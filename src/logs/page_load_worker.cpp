/*
 * Runs page-load logging works on one thread, fed through a bounded channel. Each work is stamped
 * when handed over, waits for a quiet moment, and is then run or, past the deadline, reported as
 * dropped. Finishing closes the channel and fixes the deadline, which the loop checks before every
 * work.
 */
#include "logs/page_load_worker.h"

#include <mutex>
#include <optional>

#include "base/channel.h"
#include "base/console.h"
#include "base/failure.h"
#include "platform/platform.h"
#include "session/connection_exception.h"

namespace qg {

struct PageLoadWorker::Shared {
    explicit Shared(std::shared_ptr<QuietTimes> quiet) : quiet(std::move(quiet)) {}

    struct Handed {
        PageLoadWork work;
        std::chrono::steady_clock::time_point came;
    };

    const std::shared_ptr<QuietTimes> quiet;
    Channel<Handed> works{pageLoadQueueLimit};
    std::mutex mutex;
    std::optional<std::chrono::steady_clock::time_point> deadline;  // under mutex; the first finish() sets it

    bool pastDeadline() {
        // Locked because the worker thread reads the deadline while finish() may be setting it
        // from another thread.
        std::lock_guard lock(mutex);
        return deadline && std::chrono::steady_clock::now() >= *deadline;
    }

    // Takes no more work and gives the deadline that holds.
    std::chrono::steady_clock::time_point endBy(std::chrono::steady_clock::time_point requested) {
        std::lock_guard lock(mutex);
        // The first deadline stands: a later call, the destructor's included, can neither extend
        // nor shorten it.
        if (!deadline) deadline = requested;
        works.close();
        return *deadline;
    }
};

namespace {

// Lets no exception out, so one failed work cannot end the loop that runs the others.
void runWork(const PageLoadWork& work) {
    try {
        work();
    } catch (const ConnectionException& e) {
        consoleLine("processpage logging error: " + failureText(e));
    } catch (const std::exception& e) {
        consoleLine("page-load log error: " + failureText(e));
    } catch (...) {
        consoleLine("page-load log error: a failure of unknown kind");
    }
}

}  // namespace

PageLoadWorker::PageLoadWorker(std::shared_ptr<QuietTimes> quiet)
    : shared_(std::make_shared<Shared>(std::move(quiet))), thread_([shared = shared_] {
          // Once the channel is closed and emptied, take() gives nothing and the loop ends.
          while (auto handed = shared->works.take()) {
              if (shared->quiet) shared->quiet->awaitQuiet(handed->came);
              // Checked after the quiet wait, since the deadline may pass during it.
              if (!shared->pastDeadline()) {
                  runWork(handed->work);
                  platform::returnSurplusMemory();
              } else {
                  consoleLine("page-load log error: a page was not logged: the stop's time limit had passed");
              }
          }
      }) {}

PageLoadWorker::~PageLoadWorker() { finish(std::chrono::steady_clock::now() + std::chrono::seconds(5)); }

void PageLoadWorker::hand(PageLoadWork work) {
    // The time is taken before put() can block, so waiting for room counts towards the work's age.
    shared_->works.put({std::move(work), std::chrono::steady_clock::now()});
}

bool PageLoadWorker::finish(std::chrono::steady_clock::time_point deadline) {
    return thread_.finish(shared_->endBy(deadline));
}

}  // namespace qg
