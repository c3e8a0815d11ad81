#include "logs/page_load_worker.h"

#include <condition_variable>
#include <mutex>
#include <optional>

#include "base/channel.h"
#include "base/console.h"
#include "base/failure.h"
#include "session/connection_exception.h"

namespace qg {

struct PageLoadWorker::Shared {
    Channel<PageLoadWork> works;
    std::mutex finishing;  // held through a whole finish(), so that two callers can't both end the thread
    std::mutex mutex;
    std::condition_variable endedSignal;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool ended = false;
    std::optional<bool> finished;

    bool pastDeadline() {
        std::lock_guard lock(mutex);
        return deadline && std::chrono::steady_clock::now() >= *deadline;
    }
};

namespace {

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

PageLoadWorker::PageLoadWorker() : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([shared = shared_] {
        while (auto work = shared->works.take()) {
            if (!shared->pastDeadline()) runWork(*work);
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->ended = true;
        }
        shared->endedSignal.notify_all();
    });
}

PageLoadWorker::~PageLoadWorker() { finish(std::chrono::steady_clock::now() + std::chrono::seconds(5)); }

void PageLoadWorker::hand(PageLoadWork work) { shared_->works.put(std::move(work)); }

bool PageLoadWorker::finish(std::chrono::steady_clock::time_point deadline) {
    std::lock_guard once(shared_->finishing);
    std::unique_lock lock(shared_->mutex);
    if (shared_->finished) return *shared_->finished;
    shared_->deadline = deadline;
    shared_->works.close();
    bool ended = shared_->endedSignal.wait_until(lock, deadline, [&] { return shared_->ended; });
    shared_->finished = ended;
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();
    return ended;
}

}  // namespace qg
