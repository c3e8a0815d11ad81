#pragma once
// The program's one family of failures. Every failure carries the text that the
// catch-all handlers print after their label.
#include <stdexcept>
#include <string>

namespace qg {

// A failure of the program or of what it talks to; text() is its display text,
// whole, zero bytes included (what() gives it as a C string).
class Failure : public std::runtime_error {
  public:
    explicit Failure(const std::string& text) : std::runtime_error(text), text_(text) {}
    explicit Failure(const char* text) : Failure(std::string(text)) {}
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// A failure raised with a message of the program's own. It displays as
// "user error (" + message + ")", wherever it is printed.
class UserError : public Failure {
  public:
    explicit UserError(const std::string& message)
        : Failure("user error (" + message + ")"), message_(message) {}
    const std::string& message() const { return message_; }

  private:
    std::string message_;
};

// The display text of any failure caught as std::exception.
inline std::string failureText(const std::exception& e) {
    if (const auto* failure = dynamic_cast<const Failure*>(&e)) return failure->text();
    return e.what();
}

}  // namespace qg
