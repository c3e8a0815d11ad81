#pragma once
// HTTP/1.1 messages as the program holds them: bytes, one character per byte.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/uri.h"

namespace qg {

// Header pairs in message order. Names keep their case; lookups that the
// browser side makes ignore case, those on answer pairs compare exactly.
using Header = std::pair<std::string, std::string>;
using Headers = std::vector<Header>;

// The first header of that name, compared without regard to case.
std::optional<std::string> findHeaderNoCase(const Headers& headers, std::string_view name);
// The first header of exactly that name.
std::optional<std::string> findHeader(const Headers& headers, std::string_view name);

struct Request {
    std::string method;  // as sent: GET, POST, ..., or a custom word
    Uri target;
    Headers headers;
    std::string body;
};

struct Response {
    int status = 200;
    std::string reason;
    Headers headers;
    std::string body;
};

// Why a message could not be read. Printed as "ErrorReset", "ErrorClosed",
// "ErrorParse \"text\"" or "ErrorMisc \"text\"".
struct ReadFailure {
    enum class Kind { reset, closed, parse, misc };
    Kind kind;
    std::string text;
};
std::string printReadFailure(const ReadFailure& failure);

template <class T>
using ReadResult = std::variant<T, ReadFailure>;

}  // namespace qg

namespace qg {

// What a page fetch gives: the last answer's body, the address finally
// retrieved, and the header pairs kept on the way.
struct FetchResult {
    std::string text;
    Uri uri;
    Headers headers;
};

}  // namespace qg
