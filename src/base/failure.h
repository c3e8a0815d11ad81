#pragma once
// The program's one family of failures. Every failure carries the text that the
// catch-all handlers print after their label.
#include <stdexcept>
#include <string>

namespace qg {

// A failure of the program or of what it talks to; what() is its display text.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
inline std::string failureText(const std::exception& e) { return e.what(); }

}  // namespace qg
