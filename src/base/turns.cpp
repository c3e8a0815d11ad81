#include "base/turns.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/failure.h"

namespace qg {

// One piece waiting for its turn, woken alone when the turn is its own.
struct Turns::Waiter {
    std::condition_variable signal;
    bool given = false;
};

struct Turns::Queue {
    explicit Queue(std::string stoppingText) : stoppingText(std::move(stoppingText)) {}

    const std::string stoppingText;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Waiter*> waiting;  // under mutex, in the order they came
    bool busy = false;            // under mutex: a piece is under way, or its place has the turn
    bool stopping = false;        // under mutex

    // With mutex held: the waiter has the turn at once, or waits in line.
    void enter(Waiter& waiter) {
        if (stopping) throw Failure(stoppingText);
        if (!busy) {
            busy = true;
            waiter.given = true;
            return;
        }
        waiting.push_back(&waiter);
    }

    // Until the waiter has the turn. stop() takes every waiter off the queue;
    // one given its turn holds it.
    void await(Waiter& waiter, std::unique_lock<std::mutex>& lock) {
        waiter.signal.wait(lock, [&] { return waiter.given || stopping; });
        if (!waiter.given) throw Failure(stoppingText);
    }

    // With mutex held: the turn goes to the next waiter, if any.
    void passOn() {
        if (waiting.empty()) {
            busy = false;
            idle.notify_all();
            return;
        }
        Waiter* next = waiting.front();
        waiting.pop_front();
        next->given = true;
        next->signal.notify_one();
    }
};

Turns::Turns(std::string stoppingText) : queue_(std::make_shared<Queue>(std::move(stoppingText))) {}

Turns::Turn::Turn(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {
    std::unique_lock lock(queue_->mutex);
    Waiter waiter;
    queue_->enter(waiter);
    if (!waiter.given) queue_->await(waiter, lock);
}

Turns::Turn::Turn(Place& place) : queue_(place.queue_) {
    std::unique_lock lock(queue_->mutex);
    std::unique_ptr<Waiter> waiter = std::move(place.waiter_);
    if (!waiter) {
        waiter = std::make_unique<Waiter>();
        queue_->enter(*waiter);
    }
    if (!waiter->given) queue_->await(*waiter, lock);
}

Turns::Turn::~Turn() {
    std::lock_guard lock(queue_->mutex);
    queue_->passOn();
}

Turns::Place Turns::reserve() const {
    auto waiter = std::make_unique<Waiter>();
    std::lock_guard lock(queue_->mutex);
    queue_->enter(*waiter);
    return Place(queue_, std::move(waiter));
}

Turns::Place::Place(std::shared_ptr<Queue> queue, std::unique_ptr<Waiter> waiter)
    : queue_(std::move(queue)), waiter_(std::move(waiter)) {}

Turns::Place::Place(Place&&) noexcept = default;

Turns::Place::~Place() {
    if (!waiter_) return;
    std::lock_guard lock(queue_->mutex);
    if (waiter_->given) {
        queue_->passOn();
        return;
    }
    std::erase(queue_->waiting, waiter_.get());
}

std::size_t Turns::waiting() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->waiting.size();
}

void Turns::stop() const {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    for (Waiter* waiter : queue_->waiting) waiter->signal.notify_one();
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
