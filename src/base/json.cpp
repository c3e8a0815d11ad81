#include "base/json.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "base/pattern.h"

namespace qg {
namespace {

constexpr unsigned readerFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

// The digits of a whole number without its sign, when they fit 64 bits.
std::optional<std::uint64_t> wholeNumber(std::string_view digits) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Stores a number that the reader has checked as JSON: whole numbers as the
// narrowest of int, unsigned, int64 and uint64 that holds them (as rapidjson
// itself would), anything else as the nearest double. A number too large for a
// double is a failure; one too small for it is a zero of its sign.
bool storeNumber(JsonDocument& document, std::string_view token) {
    const bool minus = token.starts_with('-');
    if (token.find_first_of(".eE") == std::string_view::npos) {
        if (auto magnitude = wholeNumber(token.substr(minus ? 1 : 0))) {
            constexpr std::uint64_t intLimit = std::uint64_t{1} << 31;
            constexpr std::uint64_t int64Limit = std::uint64_t{1} << 63;
            if (!minus && *magnitude <= std::numeric_limits<unsigned>::max())
                return document.Uint(static_cast<unsigned>(*magnitude));
            if (!minus) return document.Uint64(*magnitude);
            if (*magnitude <= intLimit)
                return document.Int(static_cast<int>(-static_cast<std::int64_t>(*magnitude)));
            if (*magnitude <= int64Limit) return document.Int64(static_cast<std::int64_t>(~*magnitude + 1));
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error == std::errc::result_out_of_range) {
        std::size_t exponent = token.find_first_of("eE");
        bool tiny = exponent != std::string_view::npos && token[exponent + 1] == '-';
        if (!tiny) return false;
        value = minus ? -0.0 : 0.0;
    } else if (error != std::errc{} || end != token.data() + token.size()) {
        return false;
    }
    return document.Double(value);
}

// Hands the reader's events on to the document, with the numbers stored by
// storeNumber: rapidjson's own full-precision conversion misreads some numbers
// ("0e100") and steps outside defined behaviour on others.
struct DocumentFiller {
    JsonDocument& document;

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned u) { return document.Uint(u); }
    bool Int64(std::int64_t i) { return document.Int64(i); }
    bool Uint64(std::uint64_t u) { return document.Uint64(u); }
    bool Double(double d) { return document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        return storeNumber(document, std::string_view(text, length));
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return document.String(text, length, copy);
    }
    bool StartObject() { return document.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return document.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType members) { return document.EndObject(members); }
    bool StartArray() { return document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return document.EndArray(elements); }
};

// Counts the numbers that the reader has read so far.
struct NumberCounter : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberCounter> {
    std::size_t numbers = 0;
    bool RawNumber(const char*, rapidjson::SizeType, bool) {
        ++numbers;
        return true;
    }
};

bool isJsonNumber(std::string_view token) {
    static const Pattern number("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$");
    return !number.matchAll(token).empty();
}

}  // namespace

std::string_view ReadableJson::number(std::size_t place, std::string_view read) const {
    auto replaced = numbers.find(place);
    return replaced == numbers.end() ? read : std::string_view(replaced->second);
}

namespace {

// Stands a number as a zero of the same width, so that the places of what
// follows stay where they were, and keeps it as it came.
void standInForNumber(ReadableJson& readable, std::size_t start, std::string token, std::size_t place) {
    readable.text.replace(start, token.size(), "0" + std::string(token.size() - 1, ' '));
    readable.numbers.emplace(place, std::move(token));
}

// One pass over the text's tokens that stands in for every number beyond a
// double's range, so that a text full of them costs one reading, not one each.
void standInForHugeNumbers(ReadableJson& readable) {
    const std::string& text = readable.text;
    std::size_t place = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t end = std::min(text.find_first_not_of("0123456789+-.eE", i), text.size());
            std::string token = text.substr(i, end - i);
            double value = 0;
            const auto read = std::from_chars(token.data(), token.data() + token.size(), value);
            if (read.ec == std::errc::result_out_of_range && isJsonNumber(token))
                standInForNumber(readable, i, std::move(token), place);
            ++place;
            i = end;
        } else {
            ++i;
        }
    }
}

}  // namespace

// A first pass stands in for the numbers too large for a double; should the
// reader still refuse one for its size, each further pass reads up to it and
// stands in for it.
std::optional<ReadableJson> readableJson(std::string_view text) {
    ReadableJson readable{std::string(text), {}};
    standInForHugeNumbers(readable);
    for (;;) {
        NumberCounter counter;
        rapidjson::Reader reader;
        rapidjson::MemoryStream stream(readable.text.data(), readable.text.size());
        rapidjson::ParseResult result = reader.Parse<readerFlags>(stream, counter);
        if (result) return readable;
        if (result.Code() != rapidjson::kParseErrorNumberTooBig) return std::nullopt;
        std::size_t start = result.Offset();
        std::size_t end =
            std::min(readable.text.find_first_not_of("0123456789+-.eE", start), readable.text.size());
        std::string token = readable.text.substr(start, end - start);
        if (!isJsonNumber(token)) return std::nullopt;
        standInForNumber(readable, start, std::move(token), counter.numbers);
    }
}

std::optional<JsonDocument> parseJson(std::string_view text) {
    if (text.empty()) return std::nullopt;
    JsonDocument document;
    bool parsed = false;
    auto fill = [&](JsonDocument& target) {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        DocumentFiller filler{target};
        rapidjson::Reader reader;
        parsed = !reader.Parse<readerFlags>(input, filler).IsError();
        return parsed;
    };
    document.Populate(fill);
    if (!parsed) return std::nullopt;
    return document;
}
bool isJsonObject(const JsonValue& value) { return value.IsObject(); }

const JsonValue* jsonMember(const JsonValue& object, std::string_view name) {
    if (!object.IsObject()) return nullptr;
    for (const auto& member : object.GetObject()) {
        if (std::string_view(member.name.GetString(), member.name.GetStringLength()) == name)
            return &member.value;
    }
    return nullptr;
}

std::optional<std::string> jsonString(const JsonValue& value) {
    if (!value.IsString()) return std::nullopt;
    return std::string(value.GetString(), value.GetStringLength());
}

}  // namespace qg
