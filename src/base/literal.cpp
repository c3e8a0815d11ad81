// The printed literal form of the scalar values, and the readers' building blocks.
#include "base/literal.h"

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
