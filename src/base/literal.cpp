// The printed literal form of the scalar values and of texts, and the readers'
// building blocks. A text stands in double quotes, each byte outside printable
// ASCII (and the quote and the backslash) written as an escape.
#include "base/literal.h"

#include <array>
#include <cstdint>

namespace qg {
namespace literal_detail {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '\'';
}

}  // namespace

void skipSpace(LiteralInput& in) {
    while (in.pos < in.text.size() && isSpace(in.text[in.pos])) ++in.pos;
}

bool take(LiteralInput& in, char c) {
    skipSpace(in);
    if (in.pos >= in.text.size() || in.text[in.pos] != c) return false;
    ++in.pos;
    return true;
}

bool takeWord(LiteralInput& in, std::string_view word) {
    skipSpace(in);
    std::string_view rest = in.text.substr(in.pos);
    if (!rest.starts_with(word) || (rest.size() > word.size() && isWordCharacter(rest[word.size()])))
        return false;
    in.pos += word.size();
    return true;
}

std::optional<std::string_view> takeInteger(LiteralInput& in) {
    skipSpace(in);
    std::size_t start = in.pos, end = in.pos;
    if (end < in.text.size() && in.text[end] == '-') ++end;
    std::size_t digits = end;
    while (end < in.text.size() && in.text[end] >= '0' && in.text[end] <= '9') ++end;
    if (end == digits) return std::nullopt;
    in.pos = end;
    return in.text.substr(start, end - start);
}

void failRead(std::string_view typeName, std::string_view text) {
    std::string message = "read_e error: for type std::optional<";
    message += typeName;
    message += ">: (";
    printLiteral(message, text);
    message += ",Nothing)";
    throw UserError(message);
}

}  // namespace literal_detail

void printLiteral(std::string& out, bool value) { out += value ? "True" : "False"; }

void printLiteral(std::string& out, const BigInt& value) { out += value.str(); }

void printLiteral(std::string& out, UtcTime time) { out += printUtcTime(time); }

void printLiteral(std::string& out, const WideUtcTime& time) { out += printUtcTime(time); }

void printLiteral(std::string& out, const LocalTime& time) { out += printLocalTime(time); }

void printLiteral(std::string& out, const Uri& uri) {
    if (!uri.authority) {
        out += uri.toString();
        return;
    }
    std::size_t at = uri.authority->find('@');
    std::size_t colon = uri.authority->find(':');
    if (at == std::string::npos || colon >= at || colon + 1 == at) {
        out += uri.toString();
        return;
    }
    Uri masked = uri;
    masked.authority = uri.authority->substr(0, colon) + ":..." + uri.authority->substr(at);
    out += masked.toString();
}

bool readLiteral(LiteralInput& in, bool& value) {
    if (literal_detail::takeWord(in, "True"))
        value = true;
    else if (literal_detail::takeWord(in, "False"))
        value = false;
    else
        return false;
    return true;
}

bool readLiteral(LiteralInput& in, BigInt& value) {
    auto token = literal_detail::takeInteger(in);
    if (!token) return false;
    bool negative = token->front() == '-';
    std::string_view digits = token->substr(negative ? 1 : 0);
    // Leading zeros go first: the library would take them for an octal number.
    std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string_view::npos) {
        value = 0;
        return true;
    }
    value = BigInt(std::string(digits.substr(firstNonZero)));
    if (negative) value = -value;
    return true;
}

namespace {

template <class Time, class Read>
bool readTime(LiteralInput& in, Time& value, Read read) {
    literal_detail::skipSpace(in);
    auto time = read(in.text.substr(in.pos));
    if (!time) return false;
    value = time->first;
    in.pos += time->second;
    return true;
}

}  // namespace

bool readLiteral(LiteralInput& in, UtcTime& value) { return readTime(in, value, readUtcTimePrefix); }

bool readLiteral(LiteralInput& in, WideUtcTime& value) { return readTime(in, value, readWideUtcTimePrefix); }

BigInt readNumberWithCommas(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    if (auto number = readAsMaybe<BigInt>(digits)) return *number;
    std::string message = "readNumberWithCommas: not a number: ";
    printLiteral(message, text);
    throw Failure(message);
}

}  // namespace qg

namespace qg {
namespace {

// The escapes of the bytes 0 to 31, by code.
constexpr std::array<std::string_view, 32> controlEscapes = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",   "b",   "t",   "n",
    "v",   "f",   "r",   "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// The one-letter escapes, and the characters they stand for.
// A single quote after a backslash is read as itself, as the published data
// files write it; the printer never writes that escape.
constexpr std::string_view escapeLetters = "\"\\'abtnvfr";
constexpr std::string_view escapedCharacters = "\"\\'\a\b\t\n\v\f\r";

// The highest character code a numeric escape may name.
constexpr std::uint32_t maxCharacterCode = 0x10FFFF;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isPlain(unsigned char c) { return c >= 32 && c < 127 && c != '"' && c != '\\'; }

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
}

// A decimal escape: the byte of that code, or the UTF-8 bytes of a larger character.
bool readNumericEscape(LiteralInput& in, std::string& out) {
    std::uint32_t code = 0;
    while (in.pos < in.text.size() && isDigit(in.text[in.pos])) {
        code = code * 10 + static_cast<std::uint32_t>(in.text[in.pos++] - '0');
        if (code > maxCharacterCode) return false;
    }
    if (code < 256)
        out += static_cast<char>(code);
    else
        appendUtf8(out, code);
    return true;
}

// A named control escape; of two names that both fit (SO, SOH) the longer one counts.
bool readNamedEscape(LiteralInput& in, std::string& out) {
    std::string_view rest = in.text.substr(in.pos);
    std::size_t best = 0, bestLength = 0;
    for (std::size_t code = 0; code < controlEscapes.size(); ++code) {
        std::string_view name = controlEscapes[code];
        if (name.size() > 1 && name.size() > bestLength && rest.starts_with(name)) {
            best = code;
            bestLength = name.size();
        }
    }
    if (rest.starts_with("DEL")) {
        best = 127;
        bestLength = 3;
    }
    if (bestLength == 0) return false;
    out += static_cast<char>(best);
    in.pos += bestLength;
    return true;
}

bool readEscape(LiteralInput& in, std::string& out) {
    if (in.pos >= in.text.size()) return false;
    char c = in.text[in.pos];
    if (isDigit(c)) return readNumericEscape(in, out);
    if (c >= 'A' && c <= 'Z') return readNamedEscape(in, out);
    ++in.pos;
    if (c == '&') return true;
    auto letter = escapeLetters.find(c);
    if (letter == std::string_view::npos) return false;
    out += escapedCharacters[letter];
    return true;
}

}  // namespace

void printLiteral(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t runEnd = i;
        while (runEnd < text.size() && isPlain(static_cast<unsigned char>(text[runEnd]))) ++runEnd;
        out.append(text, i, runEnd - i);
        if (runEnd == text.size()) break;
        auto c = static_cast<unsigned char>(text[runEnd]);
        i = runEnd + 1;
        char next = i < text.size() ? text[i] : '\0';
        out += '\\';
        if (c == '"' || c == '\\') {
            out += static_cast<char>(c);
        } else if (c < 32) {
            out += controlEscapes[c];
            if (c == 14 && next == 'H') out += "\\&";
        } else if (c == 127) {
            out += "DEL";
        } else {
            out += std::to_string(c);
            if (isDigit(next)) out += "\\&";
        }
    }
    out += '"';
}

namespace {

// Where the next quote or backslash stands. A plain scan: find_first_of calls
// a search of its set for every character, which made reading a logged page
// several times slower than reading it from disk.
std::size_t quoteOrBackslash(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == '"' || text[i] == '\\') return i;
    return std::string_view::npos;
}

}  // namespace

bool readLiteral(LiteralInput& in, std::string& value) {
    if (!literal_detail::take(in, '"')) return false;
    value.clear();
    while (true) {
        std::size_t stop = quoteOrBackslash(in.text, in.pos);
        if (stop == std::string_view::npos) return false;
        value.append(in.text, in.pos, stop - in.pos);
        in.pos = stop + 1;
        if (in.text[stop] == '"') return true;
        if (!readEscape(in, value)) return false;
    }
}

}  // namespace qg
