#pragma once
// The ways threads hand work to each other: a first-in-first-out channel, a
// one-slot box that is filled once and waited on, and a value behind its own lock.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace qg {

// Many writers, any number of readers. Once closed, take() drains what is
// queued and then gives nothing; put() after close is dropped. A channel with a
// budget holds back its writers: an item that would take the weight of what is
// queued past the budget waits until enough is taken, unless the queue is
// empty, so that a slow reader bounds the backlog instead of memory.
template <class T>
class Channel {
  public:
    using Time = std::chrono::steady_clock::time_point;

    explicit Channel(std::size_t budget = std::numeric_limits<std::size_t>::max()) : budget_(budget) {}

    // Says whether the item went in: not once the channel is closed.
    bool put(T item, std::size_t weight = 1) {
        {
            std::unique_lock lock(mutex_);
            ++heldBack_;
            roomy_.wait(lock, [&] {
                return closed_ || items_.empty() || (queued_ <= budget_ && weight <= budget_ - queued_);
            });
            --heldBack_;
            if (closed_) return false;
            if (items_.empty()) oldest_ = std::chrono::steady_clock::now();
            items_.push_back(std::move(item));
            weights_.push_back(weight);
            queued_ += weight;
        }
        ready_.notify_one();
        return true;
    }

    // Waits for the next item; nothing once the channel is closed and empty.
    std::optional<T> take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !items_.empty() || closed_; });
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        queued_ -= weights_.front();
        weights_.pop_front();
        lock.unlock();
        roomy_.notify_all();
        return item;
    }

    // Takes every queued item at once, waiting while there is none; with a
    // place for it, says when the first of them came.
    std::deque<T> takeAll(Time* firstCame = nullptr) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !items_.empty() || closed_; });
        if (firstCame) *firstCame = oldest_;
        weights_.clear();
        queued_ = 0;
        std::deque<T> all = std::exchange(items_, {});
        lock.unlock();
        roomy_.notify_all();
        return all;
    }

    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
        roomy_.notify_all();
    }

    bool empty() const {
        std::lock_guard lock(mutex_);
        return items_.empty();
    }

    // How many writers are waiting for room now.
    std::size_t heldBack() const {
        std::lock_guard lock(mutex_);
        return heldBack_;
    }

  private:
    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable roomy_;
    std::deque<T> items_;
    std::deque<std::size_t> weights_;
    std::size_t queued_ = 0;  // the weight of what is queued
    std::size_t heldBack_ = 0;
    Time oldest_;  // when the first item put since the queue was last empty came
    bool closed_ = false;
};

// A one-slot box for the outcome of work done on another thread: filled once
// with a value or a failure, waited on by its owner.
template <class T>
class ReplyBox {
  public:
    void fill(T value) { set(std::move(value)); }
    void fail(std::exception_ptr failure) { set(std::move(failure)); }

    // Waits until the box is filled; rethrows a failure in the caller's thread.
    T wait() {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [&] { return outcome_.has_value(); });
        if (auto* failure = std::get_if<std::exception_ptr>(&*outcome_)) std::rethrow_exception(*failure);
        return std::get<T>(*outcome_);
    }

    bool isFilled() const {
        std::lock_guard lock(mutex_);
        return outcome_.has_value();
    }

  private:
    template <class V>
    void set(V&& v) {
        {
            std::lock_guard lock(mutex_);
            if (outcome_) return;
            outcome_.emplace(std::forward<V>(v));
        }
        filled_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable filled_;
    std::optional<std::variant<T, std::exception_ptr>> outcome_;
};

// A value that is only reached under its own lock.
template <class T>
class Guarded {
  public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}

    // Runs f on the value with the lock held and gives f's result.
    template <class F>
    decltype(auto) with(F&& f) {
        std::lock_guard lock(mutex_);
        return f(value_);
    }

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

  private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace qg
