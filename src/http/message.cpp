#include "http/message.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/literal.h"

namespace qg {
namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// clang-format off
constexpr std::array knownHeaderNames = {
    "Accept", "Accept-Charset", "Accept-Encoding", "Accept-Language", "Accept-Ranges", "Age", "Allow",
    "Authorization", "Cache-Control", "Connection", "Content-Disposition", "Content-Encoding",
    "Content-Language", "Content-Length", "Content-Location", "Content-MD5", "Content-Range",
    "Content-Type", "Cookie", "Date", "ETag", "Expect", "Expires", "From", "Host", "If-Match",
    "If-Modified-Since", "If-None-Match", "If-Range", "If-Unmodified-Since", "Keep-Alive", "Last-Modified",
    "Location", "Max-Forwards", "Pragma", "Proxy-Authenticate", "Proxy-Authorization", "Range", "Referer",
    "Retry-After", "Server", "Set-Cookie", "TE", "Trailer", "Transfer-Encoding", "Upgrade", "User-Agent",
    "Vary", "Via", "Warning", "WWW-Authenticate",
};
// clang-format on

void appendHeaders(std::string& out, const Headers& headers) {
    for (const auto& [name, value] : headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += "\r\n";
}

}  // namespace

std::optional<std::string> findHeaderNoCase(const Headers& headers, std::string_view name) {
    for (const auto& [n, value] : headers)
        if (equalNoCase(n, name)) return value;
    return std::nullopt;
}

std::optional<std::string> findHeader(const Headers& headers, std::string_view name) {
    for (const auto& [n, value] : headers)
        if (n == name) return value;
    return std::nullopt;
}

std::string printReadFailure(const ReadFailure& failure) {
    switch (failure.kind) {
        case ReadFailure::Kind::reset:
            return "ErrorReset";
        case ReadFailure::Kind::closed:
            return "ErrorClosed";
        case ReadFailure::Kind::parse:
            return "ErrorParse " + printed(failure.text);
        case ReadFailure::Kind::tooLarge:
            return "ErrorTooLarge " + printed(failure.text);
        case ReadFailure::Kind::misc:
            break;
    }
    return "ErrorMisc " + printed(failure.text);
}

std::string printRequestHead(const Request& request) {
    std::string out = request.method;
    out += ' ';
    out += request.target.toString();
    out += " HTTP/1.1\r\n";
    appendHeaders(out, request.headers);
    return out;
}

std::string printResponseHead(const Response& response) {
    char code[4] = {char('0' + response.status / 100 % 10), char('0' + response.status / 10 % 10),
                    char('0' + response.status % 10), '\0'};
    std::string out = "HTTP/1.1 ";
    out += code;
    out += ' ';
    out += response.reason;
    out += "\r\n";
    appendHeaders(out, response.headers);
    return out;
}

std::string standardHeaderName(std::string_view name) {
    for (std::string_view known : knownHeaderNames)
        if (equalNoCase(known, name)) return std::string(known);
    return std::string(name);
}

}  // namespace qg
