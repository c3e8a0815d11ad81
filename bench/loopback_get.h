#pragma once
// One page fetched as a browser asks the proxy for it: a GET over a new
// connection to a loopback port, read until the server closes it. Only
// addresses of the form http://127.0.0.1:PORT/... are accepted, so the
// benchmark never sends anything off this machine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bench {

struct PageRequest {
    std::uint16_t port = 0;
    std::string target;                 // path and query
    std::optional<std::string> cookie;  // the Cookie header's value
};

struct PageAnswer {
    int status = 0;
    std::string body;
    double milliseconds = 0;  // from connecting to the server's close
};

// A Failure for any other address.
PageRequest loopbackRequest(std::string_view url, std::optional<std::string> cookie = std::nullopt);

// A Failure when the connection fails or the answer has no status line.
PageAnswer getPage(const PageRequest& request);

}  // namespace bench
