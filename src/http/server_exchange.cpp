#include "http/server_exchange.h"

#include <cctype>
#include <cstdint>
#include <span>
#include <stop_token>

#include "base/ascii_case.h"
#include "base/console.h"
#include "base/literal.h"
#include "base/secrets.h"
#include "base/version.h"
#include "http/header_lines.h"

namespace qg {

// Building the request for the server.

void requireHttpScheme(const Uri& uri) {
    std::string scheme = asciiLowered(uri.scheme.value_or(""));
    if (scheme == "http") return;
    std::string address = maskUriText(printed(uri), PwdMasking::mask);
    if (scheme.empty()) throw Failure("cannot fetch " + address + ": it is not an absolute http address");
    throw Failure("cannot fetch " + address + ": only http addresses are fetched, and this one is " + scheme);
}

namespace {

// A value with a line break in it would end its header line early, and what
// follows would pass for a header of its own.
void requireOneLineHeaders(const Headers& headers) {
    for (const auto& [name, value] : headers)
        if (value.find_first_of("\r\n") != std::string::npos)
            throw Failure("the request's " + name + " header holds a line break, so the request is not sent");
}

}  // namespace

ExchangeTarget buildServerRequest(const std::string& userAgent, const std::optional<std::string>& cookie,
                                  const Uri& uri, const std::optional<FormParams>& params) {
    Request request;
    std::string host = uri.host();
    if (auto port = uri.port(); port && !port->empty()) host += ":" + *port;
    request.headers.emplace_back("Host", std::move(host));
    request.headers.emplace_back("User-Agent", userAgent);
    if (cookie) request.headers.emplace_back("Cookie", *cookie);
    if (params) {
        request.method = "POST";
        request.body = formEncode(*params);
        request.headers.emplace_back("Content-Length", std::to_string(request.body.size()));
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    } else {
        request.method = "GET";
    }
    request.target.path = uri.path.empty() ? "/" : uri.path;
    request.target.query = uri.query;
    requireOneLineHeaders(request.headers);
    return {uri, std::move(request)};
}

// Reading a server's answer: the head line by line, then the body as the
// status code and the headers say (Content-Length, chunked, or to the close).

namespace {

constexpr std::size_t headLimit = 1024 * 1024;

ReadFailure parseFailure(std::string text) { return {ReadFailure::Kind::parse, std::move(text)}; }

[[noreturn]] void failEnded(const char* where) {
    throw StreamFailure(StreamFailure::Kind::closed, std::string("the connection ended inside ") + where);
}

// A line up to its line feed, ending in a line feed whether or not the input did.
std::string readHeadLine(TcpStream& stream, std::size_t maxLength, const char* where) {
    auto line = stream.readLine(maxLength);
    if (!line) failEnded(where);
    if (!line->ends_with('\n')) *line += '\n';
    return *line;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "HTTP/1.1 200 OK": the version, three digits, and the reason after a blank.
std::optional<std::pair<int, std::string>> parseStatusLine(std::string_view line) {
    if (!line.starts_with("HTTP/")) return std::nullopt;
    std::size_t space = line.find(' ');
    std::string_view version = line.substr(5, space == std::string_view::npos ? space : space - 5);
    if (version.empty() || version.find_first_not_of("0123456789.") != std::string_view::npos)
        return std::nullopt;
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(space + 1);
    if (rest.size() < 3 || !isDigit(rest[0]) || !isDigit(rest[1]) || !isDigit(rest[2])) return std::nullopt;
    if (rest.size() > 3 && rest[3] != ' ') return std::nullopt;
    int code = (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
    return std::pair{code, std::string(rest.size() > 3 ? rest.substr(4) : std::string_view{})};
}

ReadResult<Response> readHead(TcpStream& stream) {
    std::vector<std::string> lines;
    std::size_t used = 0;
    try {
        do {
            lines.push_back(readHeadLine(stream, headLimit - used, "an answer's head"));
            used += lines.back().size();
        } while (lines.back() != "\r\n");
    } catch (const StreamFailure& failure) {
        if (failure.kind() != StreamFailure::Kind::tooLong) throw;
        return parseFailure("parseResponseHead the answer's head is longer than " +
                            std::to_string(headLimit) + " bytes");
    }
    std::string_view statusLine = withoutLineEnd(lines.front());
    auto status = parseStatusLine(statusLine);
    if (!status)
        return parseFailure("parseResponseHead Response status line parse failure: " +
                            std::string(statusLine));
    std::vector<std::string> headerLines;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) headerLines.emplace_back(withoutLineEnd(lines[i]));
    return Response{
        status->first, std::move(status->second), parseHeaderLines(headerLines, HeaderNames::standard), {}};
}

// The leading hexadecimal digits of a chunk-size line; none gives 0 (a
// negative size is refused before this).
std::optional<std::uint64_t> chunkSize(std::string_view line) {
    std::uint64_t size = 0;
    for (char c : line) {
        int digit = isDigit(c)               ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
        if (digit < 0) break;
        if (size > (UINT64_MAX >> 4)) return std::nullopt;
        size = size * 16 + static_cast<std::uint64_t>(digit);
    }
    return size;
}

std::optional<ReadFailure> readChunked(TcpStream& stream, std::string& body) {
    for (;;) {
        std::string line = readHeadLine(stream, headLimit, "a chunked body");
        if (line.starts_with('-'))
            return parseFailure("switchResponse negative chunk size: " + std::string(withoutLineEnd(line)));
        auto size = chunkSize(line);
        if (!size)
            return parseFailure("switchResponse chunk size too large: " + std::string(withoutLineEnd(line)));
        if (*size == 0) break;
        if (stream.read(*size, body) < *size) failEnded("a chunk");
        readHeadLine(stream, headLimit, "a chunked body");
    }
    while (readHeadLine(stream, headLimit, "a chunked body's trailer") != "\r\n") {
    }
    return std::nullopt;
}

std::string lettersAndDigitsLowered(std::string_view text) {
    std::string out;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<ReadFailure> readBody(TcpStream& stream, Response& answer) {
    if (auto coding = findHeader(answer.headers, "Transfer-Encoding")) {
        if (lettersAndDigitsLowered(*coding) != "chunked")
            return parseFailure("switchResponse Unknown Transfer-Encoding");
        return readChunked(stream, answer.body);
    }
    if (auto length = findHeader(answer.headers, "Content-Length")) {
        auto count = readAsMaybe<std::int64_t>(*length);
        if (!count || *count < 0) return parseFailure("unrecognized content-length value " + *length);
        auto expected = static_cast<std::uint64_t>(*count);
        std::size_t got = stream.read(expected, answer.body);
        if (got < expected)
            return ReadFailure{ReadFailure::Kind::misc, "the body ended after " + std::to_string(got) +
                                                            " of its " + std::to_string(expected) + " bytes"};
        return std::nullopt;
    }
    consoleLine("WARNING! No content-length header!");
    stream.readToEnd(answer.body);
    return std::nullopt;
}

bool hasNoBody(int code, const Request& sent) {
    return code == 101 || code == 204 || code == 205 || code == 304 || sent.method == "HEAD";
}

}  // namespace

ReadResult<Response> readResponse(TcpStream& stream, const Request& sent) {
    bool repeatAllowed = true;
    for (;;) {
        ReadResult<Response> head = readHead(stream);
        auto* answer = std::get_if<Response>(&head);
        if (!answer) return head;
        int code = answer->status;
        if (code < 100 || code > 599) {
            std::string digits = std::to_string(1000 + code).substr(1);  // as sent: "099"
            return parseFailure("Invalid response: Response code " + digits + " not recognised");
        }
        if (code / 100 == 1 && code != 101) continue;
        if (hasNoBody(code, sent)) return head;
        if (code == 417) {
            if (!repeatAllowed)
                throw Failure("the server refused the request with 417 again after it was repeated");
            repeatAllowed = false;
            stream.write(printRequestHead(sent), sent.body);
            continue;
        }
        if (auto failure = readBody(stream, *answer)) return *failure;
        return head;
    }
}

// The one-shot exchange: a connection of its own for one request.

namespace {

// The request head as the console may show it: cookie values and the query's
// secrets masked, without the empty line that ends it.
std::string maskedRequestHead(const Request& request) {
    std::string out =
        request.method + " " + maskUriText(request.target.toString(), PwdMasking::mask) + " HTTP/1.1";
    for (const auto& [name, value] : request.headers) {
        bool cookie = findHeaderNoCase({{name, value}}, "Cookie").has_value();
        out += "\r\n" + name + ": " + (cookie ? maskCookie(value) : value);
    }
    return out;
}

// The read failure as the one-shot result prints it: "Left ErrorClosed", "Left (ErrorParse \"...\")".
std::string printedLeft(const ReadFailure& failure) {
    std::string form = printReadFailure(failure);
    bool carriesText = failure.kind != ReadFailure::Kind::reset && failure.kind != ReadFailure::Kind::closed;
    return carriesText ? "Left (" + form + ")" : "Left " + form;
}

}  // namespace

ExchangeResult simpleHTTP(const ExchangeTarget& target, StreamLimits limits, const std::stop_token& stop) {
    TcpStream stream = openTCPConnection(target.uri, limits);
    std::stop_callback interrupt(stop, [&stream] { stream.interrupt(); });
    stream.startAnswerClock();
    stream.write(printRequestHead(target.request), target.request.body);
    ReadResult<Response> answer = readResponse(stream, target.request);
    stream.close();
    if (auto* failure = std::get_if<ReadFailure>(&answer)) {
        std::string result = printedLeft(*failure);
        consoleLine("simpleHTTP: " + result + " while downloading " + maskedRequestHead(target.request));
        throw Failure("simpleHTTP [" + result + "]");
    }
    return {target.uri, std::move(std::get<Response>(answer))};
}

DownloadAnswer downloadOnce(const Uri& uri) { return downloadOnce(uri, std::stop_token{}); }

DownloadAnswer downloadOnce(const Uri& uri, const std::stop_token& stop) {
    Response answer =
        simpleHTTP(buildServerRequest(std::string(programUserAgent), std::nullopt, uri, std::nullopt), {},
                   stop)
            .answer;
    return {answer.status, std::move(answer.body)};
}

std::string downloadUri(const Uri& uri) { return downloadOnce(uri).body; }

// A request handed to a session's connection channel.

ExchangeResult requestViaConnchan(ConnectionChannel& channel, ExchangeTarget target) {
    requireHttpScheme(target.uri);
    return channel.exchange(target);
}

ExchangeResult requestViaConnchan(ChannelPlace& place, ExchangeTarget target) {
    requireHttpScheme(target.uri);
    return place.exchange(target);
}

}  // namespace qg
