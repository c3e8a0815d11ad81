#pragma once
// The printed literal form: the one text form in which the program writes out
// values and reads them back (state files, cache files, detailed logs, script
// parameters, console and log lines). A printed value is printable ASCII on one
// line, and reading it back gives the value printed. A text is a byte string:
// each byte is one character, and a byte of 128 or above prints as a decimal escape.
//
//   text "a\"b\n"   number -7   list [1,2]   tuple ("a",1)   Nothing   Just (-1)
//   map fromList [("a","1")]   UTC time 2011-06-05 14:03:27.5 UTC   True   /main.php
//
// A type of another folder gets its printed form by a printLiteral (and, if it is
// read back, a readLiteral) of its own in namespace qg, found by argument lookup.
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/big_int.h"
#include "base/failure.h"
#include "base/time.h"
#include "base/uri.h"

namespace qg {

// The built-in whole-number types; characters and truth values are not numbers here.
template <class T>
concept LiteralInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, signed char> &&
    !std::same_as<T, unsigned char> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
    !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

// ---------------------------------------------------------------------------
// Printing: each printLiteral appends the printed form of the value to out.

void printLiteral(std::string& out, std::string_view text);
inline void printLiteral(std::string& out, const std::string& text) {
    printLiteral(out, std::string_view(text));
}
// A C string prints as a text, never as a truth value.
inline void printLiteral(std::string& out, const char* text) { printLiteral(out, std::string_view(text)); }
void printLiteral(std::string& out, bool value);
template <LiteralInteger T>
void printLiteral(std::string& out, T value);
void printLiteral(std::string& out, const BigInt& value);
void printLiteral(std::string& out, UtcTime time);
void printLiteral(std::string& out, const WideUtcTime& time);
void printLiteral(std::string& out, const LocalTime& time);
// The URI's text without quotes; a password in its user information shows as ":...@".
void printLiteral(std::string& out, const Uri& uri);
template <class T>
void printLiteral(std::string& out, const std::optional<T>& value);
template <class T, class A>
void printLiteral(std::string& out, const std::vector<T, A>& list);
template <class A, class B>
void printLiteral(std::string& out, const std::pair<A, B>& pair);
template <class... T>
void printLiteral(std::string& out, const std::tuple<T...>& tuple);
template <class K, class V, class C, class A>
void printLiteral(std::string& out, const std::map<K, V, C, A>& map);

template <class T>
std::string printed(const T& value) {
    std::string out;
    printLiteral(out, value);
    return out;
}

// ---------------------------------------------------------------------------
// Reading: each readLiteral reads one value at the input's position, skipping
// white space before each token, and moves the position past it. On failure it
// gives false and leaves the position anywhere; a caller that tries another
// reading restores the position itself.

struct LiteralInput {
    std::string_view text;
    std::size_t pos = 0;
};

bool readLiteral(LiteralInput& in, std::string& value);
bool readLiteral(LiteralInput& in, bool& value);
template <LiteralInteger T>
bool readLiteral(LiteralInput& in, T& value);
bool readLiteral(LiteralInput& in, BigInt& value);
bool readLiteral(LiteralInput& in, UtcTime& value);
bool readLiteral(LiteralInput& in, WideUtcTime& value);
template <class T>
bool readLiteral(LiteralInput& in, std::optional<T>& value);
template <class T, class A>
bool readLiteral(LiteralInput& in, std::vector<T, A>& list);
template <class A, class B>
bool readLiteral(LiteralInput& in, std::pair<A, B>& pair);
template <class... T>
bool readLiteral(LiteralInput& in, std::tuple<T...>& tuple);
template <class K, class V, class C, class A>
bool readLiteral(LiteralInput& in, std::map<K, V, C, A>& map);

// The value the whole text denotes, with nothing at all after it (not even white space).
template <class T>
std::optional<T> readAsMaybe(std::string_view text);

// As readAsMaybe, but a UTF-8 byte-order mark may come first and white space
// (line breaks among it) after the value: a file of the program's as a player's
// editor may save it again.
template <class T>
std::optional<T> readAsMaybeFromFile(std::string_view text);

// As readAsMaybe; a text that does not read is a UserError
// "read_e error: for type <optional type>: " + printed (text, Nothing).
template <class T>
T read_e(std::string_view text);

// A whole number written with or without commas anywhere ("1,234,567"); a Failure otherwise.
BigInt readNumberWithCommas(std::string_view text);

// ---------------------------------------------------------------------------
// Building blocks of the readers, and the templates' definitions.

namespace literal_detail {

void skipSpace(LiteralInput& in);
// Skips white space, then takes the character if it stands next.
bool take(LiteralInput& in, char c);
// Skips white space, then takes the word if it stands next and is not the start of a longer word.
bool takeWord(LiteralInput& in, std::string_view word);
// Skips white space, then takes an optional minus sign and one or more decimal digits.
std::optional<std::string_view> takeInteger(LiteralInput& in);

[[noreturn]] void failRead(std::string_view typeName, std::string_view text);

// Whether a value's form is put in parentheses after "Just".
template <class T>
bool parenthesizedInJust(const T&) {
    return false;
}
template <LiteralInteger T>
bool parenthesizedInJust(const T& value) {
    return value < 0;
}
inline bool parenthesizedInJust(const BigInt& value) { return value < 0; }
template <class T>
bool parenthesizedInJust(const std::optional<T>& value) {
    return value.has_value();
}
template <class K, class V, class C, class A>
bool parenthesizedInJust(const std::map<K, V, C, A>&) {
    return true;
}

// The name of a type as read_e reports it.
// Inline, so that every file that includes this one shares one definition.
template <class T>
inline constexpr std::string_view typeName = "value";
template <>
inline constexpr std::string_view typeName<std::string> = "std::string";
template <>
inline constexpr std::string_view typeName<bool> = "bool";
template <>
inline constexpr std::string_view typeName<std::int64_t> = "std::int64_t";
template <>
inline constexpr std::string_view typeName<BigInt> = "BigInt";
template <>
inline constexpr std::string_view typeName<UtcTime> = "UtcTime";

template <class Tuple, std::size_t... I>
void printTuple(std::string& out, const Tuple& tuple, std::index_sequence<I...>) {
    out += '(';
    ((out += (I == 0 ? "" : ","), printLiteral(out, std::get<I>(tuple))), ...);
    out += ')';
}

template <class Tuple, std::size_t... I>
bool readTuple(LiteralInput& in, Tuple& tuple, std::index_sequence<I...>) {
    return take(in, '(') && ((((I == 0) || take(in, ',')) && readLiteral(in, std::get<I>(tuple))) && ...) &&
           take(in, ')');
}

}  // namespace literal_detail

template <LiteralInteger T>
void printLiteral(std::string& out, T value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

template <class T>
void printLiteral(std::string& out, const std::optional<T>& value) {
    if (!value) {
        out += "Nothing";
        return;
    }
    out += "Just ";
    bool parens = literal_detail::parenthesizedInJust(*value);
    if (parens) out += '(';
    printLiteral(out, *value);
    if (parens) out += ')';
}

template <class T, class A>
void printLiteral(std::string& out, const std::vector<T, A>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ',';
        printLiteral(out, list[i]);
    }
    out += ']';
}

template <class A, class B>
void printLiteral(std::string& out, const std::pair<A, B>& pair) {
    out += '(';
    printLiteral(out, pair.first);
    out += ',';
    printLiteral(out, pair.second);
    out += ')';
}

template <class... T>
void printLiteral(std::string& out, const std::tuple<T...>& tuple) {
    literal_detail::printTuple(out, tuple, std::index_sequence_for<T...>{});
}

template <class K, class V, class C, class A>
void printLiteral(std::string& out, const std::map<K, V, C, A>& map) {
    out += "fromList [";
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out += ',';
        first = false;
        out += '(';
        printLiteral(out, key);
        out += ',';
        printLiteral(out, value);
        out += ')';
    }
    out += ']';
}

template <LiteralInteger T>
bool readLiteral(LiteralInput& in, T& value) {
    auto digits = literal_detail::takeInteger(in);
    if (!digits) return false;
    auto [end, error] = std::from_chars(digits->data(), digits->data() + digits->size(), value);
    return error == std::errc() && end == digits->data() + digits->size();
}

template <class T>
bool readLiteral(LiteralInput& in, std::optional<T>& value) {
    using namespace literal_detail;
    if (takeWord(in, "Nothing")) {
        value.reset();
        return true;
    }
    if (!takeWord(in, "Just")) return false;
    // The value may stand in parentheses; a tuple brings its own.
    LiteralInput start = in;
    T inner{};
    if (take(in, '(') && readLiteral(in, inner) && take(in, ')')) {
        value = std::move(inner);
        return true;
    }
    in = start;
    inner = T{};
    if (!readLiteral(in, inner)) return false;
    value = std::move(inner);
    return true;
}

template <class T, class A>
bool readLiteral(LiteralInput& in, std::vector<T, A>& list) {
    using namespace literal_detail;
    if (!take(in, '[')) return false;
    list.clear();
    if (take(in, ']')) return true;
    do {
        T element{};
        if (!readLiteral(in, element)) return false;
        list.push_back(std::move(element));
    } while (take(in, ','));
    return take(in, ']');
}

template <class A, class B>
bool readLiteral(LiteralInput& in, std::pair<A, B>& pair) {
    using namespace literal_detail;
    return take(in, '(') && readLiteral(in, pair.first) && take(in, ',') && readLiteral(in, pair.second) &&
           take(in, ')');
}

template <class... T>
bool readLiteral(LiteralInput& in, std::tuple<T...>& tuple) {
    return literal_detail::readTuple(in, tuple, std::index_sequence_for<T...>{});
}

// Pairs may come in any order; of a repeated key the later pair counts. They
// go straight into the map, each placed first after the one before it, where
// the printer's key order puts it.
template <class K, class V, class C, class A>
bool readLiteral(LiteralInput& in, std::map<K, V, C, A>& map) {
    using namespace literal_detail;
    if (!takeWord(in, "fromList") || !take(in, '[')) return false;
    map.clear();
    if (take(in, ']')) return true;
    auto hint = map.end();
    do {
        std::pair<K, V> pair;
        if (!readLiteral(in, pair)) return false;
        hint = std::next(map.insert_or_assign(hint, std::move(pair.first), std::move(pair.second)));
    } while (take(in, ','));
    return take(in, ']');
}

template <class T>
std::optional<T> readAsMaybe(std::string_view text) {
    LiteralInput in{text};
    T value{};
    if (!readLiteral(in, value) || in.pos != text.size()) return std::nullopt;
    return value;
}

template <class T>
std::optional<T> readAsMaybeFromFile(std::string_view text) {
    if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
    LiteralInput in{text};
    T value{};
    if (!readLiteral(in, value)) return std::nullopt;
    literal_detail::skipSpace(in);
    if (in.pos != text.size()) return std::nullopt;
    return value;
}

template <class T>
T read_e(std::string_view text) {
    if (auto value = readAsMaybe<T>(text)) return std::move(*value);
    literal_detail::failRead(literal_detail::typeName<T>, text);
}

}  // namespace qg
