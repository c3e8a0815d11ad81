#include "http/browser_side.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <span>

#include "base/ascii_case.h"
#include "http/header_lines.h"

namespace qg {
namespace {

ReadFailure parseFailure(std::string text) { return {ReadFailure::Kind::parse, std::move(text)}; }

ReadFailure tooLarge(std::string_view part) {
    return {ReadFailure::Kind::tooLarge,
            "its " + std::string(part) + " is larger than " + std::to_string(requestPartLimit) + " bytes"};
}

// Raised where a part of the request outgrows its limit, so that no more of it is read.
struct TooLarge {
    std::string_view part;
};

ReadFailure fromStreamFailure(const StreamFailure& failure) {
    switch (failure.kind()) {
        case StreamFailure::Kind::closed:
            return {ReadFailure::Kind::closed, {}};
        case StreamFailure::Kind::reset:
            return {ReadFailure::Kind::reset, {}};
        case StreamFailure::Kind::tooLong:
        case StreamFailure::Kind::timeout:
        case StreamFailure::Kind::other:
            break;
    }
    return {ReadFailure::Kind::misc, failure.what()};
}

// The next line, which may take up to `room` bytes of the part.
std::optional<std::string> readLineOf(TcpStream& stream, std::size_t room, std::string_view part) {
    try {
        return stream.readLine(room);
    } catch (const StreamFailure& failure) {
        if (failure.kind() == StreamFailure::Kind::tooLong) throw TooLarge{part};
        throw;
    }
}

// Lines up to the first empty one or the end of the input, their ends removed;
// empty lines before the first are skipped. At most the limit in all.
std::vector<std::string> readHeadLines(TcpStream& stream, bool skipLeadingEmpty) {
    std::vector<std::string> lines;
    std::size_t used = 0;
    while (auto line = readLineOf(stream, requestPartLimit - used, "head")) {
        used += line->size();
        std::string_view text = withoutLineEnd(*line);
        if (text.empty()) {
            if (lines.empty() && skipLeadingEmpty) continue;
            break;
        }
        lines.emplace_back(text);
    }
    return lines;
}

std::string trimmedLower(std::string_view text) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return asciiLowered(text);
}

// The decimal number at the start of the value, after white space; what
// follows it is ignored. Nothing when there is no number or it is too large.
std::optional<std::uint64_t> leadingDecimal(std::string_view value) {
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
    std::uint64_t n = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end == value.data()) return std::nullopt;
    return n;
}

std::optional<std::uint64_t> chunkSize(std::string_view line) {
    std::uint64_t n = 0;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), n, 16);
    if (error != std::errc() || end == line.data()) return std::nullopt;
    return n;
}

// The chunked body, at most the limit in all; its size lines count too. The
// header lines after the last chunk go to the headers.
std::optional<ReadFailure> readChunkedBody(TcpStream& stream, Request& request) {
    std::size_t used = 0;
    auto nextLine = [&]() -> std::optional<std::string> {
        auto line = readLineOf(stream, requestPartLimit - used, "body");
        if (line) used += line->size();
        return line;
    };
    for (;;) {
        auto line = nextLine();
        if (!line) return ReadFailure{ReadFailure::Kind::closed, {}};
        std::string_view sizeLine = withoutLineEnd(*line);
        auto size = chunkSize(sizeLine);
        if (!size) return parseFailure("receiveHTTP bad chunk size line: " + std::string(sizeLine));
        if (*size == 0) break;
        if (*size > requestPartLimit - used) return tooLarge("body");
        if (stream.read(*size, request.body) < *size) return ReadFailure{ReadFailure::Kind::closed, {}};
        used += *size;
        auto end = nextLine();
        if (!end) return ReadFailure{ReadFailure::Kind::closed, {}};
        if (!withoutLineEnd(*end).empty()) return parseFailure("receiveHTTP chunk data longer than its size");
    }
    std::vector<std::string> trailer = readHeadLines(stream, false);
    Headers extra = parseHeaderLines(trailer, HeaderNames::asSent);
    request.headers.insert(request.headers.end(), extra.begin(), extra.end());
    return std::nullopt;
}

std::optional<ReadFailure> readBody(TcpStream& stream, Request& request) {
    if (auto coding = findHeaderNoCase(request.headers, "Transfer-Encoding")) {
        if (trimmedLower(*coding) != "chunked") return parseFailure("receiveHTTP Unknown Transfer-Encoding");
        return readChunkedBody(stream, request);
    }
    if (auto length = findHeaderNoCase(request.headers, "Content-Length")) {
        auto count = leadingDecimal(*length);
        if (!count) return parseFailure("unrecognized Content-Length value " + *length);
        if (*count > requestPartLimit) return tooLarge("body");
        if (stream.read(*count, request.body) < *count) return ReadFailure{ReadFailure::Kind::closed, {}};
    }
    return std::nullopt;
}

std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

std::string encodeBrackets(std::string_view target) {
    std::string out;
    for (char c : target) {
        if (c == '[')
            out += "%5B";
        else if (c == ']')
            out += "%5D";
        else
            out += c;
    }
    return out;
}

}  // namespace

ReadResult<Request> parseRequestHead(const std::vector<std::string>& lines) {
    if (lines.empty() || lines.front().empty()) return ReadFailure{ReadFailure::Kind::closed, {}};
    const std::string& requestLine = lines.front();
    auto commandFailure = [&] {
        return parseFailure("parseRequestHead Request command line parse failure: " + requestLine);
    };
    std::vector<std::string> words = splitWords(requestLine);
    if (words.size() < 2) return commandFailure();
    auto target = Uri::parseReference(encodeBrackets(words[1]));
    if (!target) return commandFailure();

    Request request{words[0], std::move(*target), {}, {}};
    if (words.size() > 2 && words[2] != "HTTP/1.1") request.headers.emplace_back("X-HTTP-Version", words[2]);
    Headers headers = parseHeaderLines(std::span(lines).subspan(1), HeaderNames::asSent);
    request.headers.insert(request.headers.end(), headers.begin(), headers.end());
    return request;
}

ReadResult<Request> receiveHTTP(TcpStream& stream) {
    try {
        ReadResult<Request> head = parseRequestHead(readHeadLines(stream, true));
        if (auto* request = std::get_if<Request>(&head)) {
            if (auto failure = readBody(stream, *request)) return *failure;
        }
        return head;
    } catch (const TooLarge& large) {
        return tooLarge(large.part);
    } catch (const StreamFailure& failure) {
        return fromStreamFailure(failure);
    }
}

void respondHTTP(TcpStream& stream, const Response& answer) {
    stream.write(printResponseHead(answer), answer.body);
}

void closeHttpStream(TcpStream& stream) { stream.closeGracefully(); }

}  // namespace qg
