#include "base/turns.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/failure.h"

namespace qg {

struct Turns::Queue {
    explicit Queue(std::string stoppingText) : stoppingText(std::move(stoppingText)) {}

    // One piece waiting for its turn, woken alone when the turn is its own.
    struct Waiter {
        std::condition_variable signal;
        bool given = false;
    };

    const std::string stoppingText;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Waiter*> waiting;  // under mutex, in the order they came
    bool busy = false;            // under mutex: a piece is under way
    bool stopping = false;        // under mutex
};

Turns::Turns(std::string stoppingText) : queue_(std::make_shared<Queue>(std::move(stoppingText))) {}

Turns::Turn::Turn(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {
    std::unique_lock lock(queue_->mutex);
    if (queue_->stopping) throw Failure(queue_->stoppingText);
    if (!queue_->busy) {
        queue_->busy = true;
        return;
    }
    Queue::Waiter waiter;
    queue_->waiting.push_back(&waiter);
    waiter.signal.wait(lock, [&] { return waiter.given || queue_->stopping; });
    // stop() takes every waiter off the queue; one given its turn holds it.
    if (!waiter.given) throw Failure(queue_->stoppingText);
}

Turns::Turn::~Turn() {
    std::lock_guard lock(queue_->mutex);
    if (queue_->waiting.empty()) {
        queue_->busy = false;
        queue_->idle.notify_all();
        return;
    }
    Queue::Waiter* next = queue_->waiting.front();
    queue_->waiting.pop_front();
    next->given = true;
    next->signal.notify_one();
}

std::size_t Turns::waiting() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->waiting.size();
}

void Turns::stop() const {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    for (Queue::Waiter* waiter : queue_->waiting) waiter->signal.notify_one();
    queue_->waiting.clear();
}

bool Turns::finish(std::chrono::steady_clock::time_point deadline) const {
    stop();
    std::unique_lock lock(queue_->mutex);
    return queue_->idle.wait_until(lock, deadline, [&] { return !queue_->busy; });
}

void Turns::finish() const {
    stop();
    std::unique_lock lock(queue_->mutex);
    queue_->idle.wait(lock, [&] { return !queue_->busy; });
}

}  // namespace qg
