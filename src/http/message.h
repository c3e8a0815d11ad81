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
// "ErrorParse \"text\"", "ErrorMisc \"text\"" or "ErrorTooLarge \"text\"". A
// message too large was read no further than its limit.
struct ReadFailure {
    enum class Kind { reset, closed, parse, misc, tooLarge };
    Kind kind;
    std::string text;
};
std::string printReadFailure(const ReadFailure& failure);

template <class T>
using ReadResult = std::variant<T, ReadFailure>;

// The head as it goes on the wire: "GET /x HTTP/1.1", CR LF, each header as
// "Name: value" CR LF, then CR LF. The target is written as it stands.
std::string printRequestHead(const Request& request);
// "HTTP/1.1 200 reason" CR LF (the blank before an empty reason stays), the
// headers in order, then CR LF. Nothing is added.
std::string printResponseHead(const Response& response);

// The standard spelling of a known header name ("Set-Cookie" for "set-cookie");
// any other name as given.
std::string standardHeaderName(std::string_view name);

// A request ready to go to a server: the absolute address it is for, and the
// request with its Host header and a target of path and query.
struct ExchangeTarget {
    Uri uri;
    Request request;
};

// What one exchange with a server gives: the address asked for and the whole
// answer (its body, header pairs and status code are the result's parts).
struct ExchangeResult {
    Uri uri;
    Response answer;
};

// What a page fetch gives: the last answer's body, the address finally
// retrieved, and the header pairs kept on the way.
struct FetchResult {
    std::string text;
    Uri uri;
    Headers headers;
};

}  // namespace qg
