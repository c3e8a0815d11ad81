#pragma once
// A fact read from a page or a document that fails only when it is read: the
// failure met while working it out is kept and raised again at every get().
// A Fact is an immutable value; any thread may read it.
#include <exception>
#include <utility>
#include <variant>

namespace qg {

template <class T>
class Fact {
  public:
    Fact(T value) : outcome_(std::move(value)) {}  // NOLINT: a value is a fact that holds

    // Works the fact out now; a failure is kept for the readers instead of raised.
    template <class F>
    static Fact from(F&& work) {
        try {
            return Fact(std::forward<F>(work)());
        } catch (const std::exception&) {
            return Fact(std::current_exception());
        }
    }

    static Fact failed(std::exception_ptr failure) { return Fact(std::move(failure)); }

    // The value, or the kept failure raised again.
    const T& get() const {
        if (auto* failure = std::get_if<std::exception_ptr>(&outcome_)) std::rethrow_exception(*failure);
        return std::get<T>(outcome_);
    }

    bool holds() const { return std::holds_alternative<T>(outcome_); }

  private:
    explicit Fact(std::exception_ptr failure) : outcome_(std::move(failure)) {}
    std::variant<T, std::exception_ptr> outcome_;
};

}  // namespace qg
