#pragma once
// The ways threads hand work to each other: a first-in-first-out channel, a
// one-slot box that is filled once and waited on, and a value behind its own lock.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace qg {

// Many writers, any number of readers. Once closed, take() drains what is
// queued and then gives nothing; put() after close is dropped.
template <class T>
class Channel {
  public:
    using Time = std::chrono::steady_clock::time_point;

    void put(T item) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) return;
            if (items_.empty()) oldest_ = std::chrono::steady_clock::now();
            items_.push_back(std::move(item));
        }
        ready_.notify_one();
    }

    // Waits for the next item; nothing once the channel is closed and empty.
    std::optional<T> take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !items_.empty() || closed_; });
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

    // Takes every queued item at once, waiting while there is none; with a
    // place for it, says when the first of them came.
    std::deque<T> takeAll(Time* firstCame = nullptr) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !items_.empty() || closed_; });
        if (firstCame) *firstCame = oldest_;
        return std::exchange(items_, {});
    }

    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

    bool empty() const {
        std::lock_guard lock(mutex_);
        return items_.empty();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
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
