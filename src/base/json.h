#pragma once
// JSON through rapidjson. Parsing is iterative, so any depth of nesting is safe;
// objects keep their members' order and repeated names, and strings keep their
// bytes as sent (no UTF-8 check). Callers may use rapidjson directly as well.
#include <rapidjson/document.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qg {

using JsonValue = rapidjson::Value;
// A parsed text; it owns all its values, which live as long as it does.
using JsonDocument = rapidjson::Document;

// The one JSON value that the text holds (white space around it allowed); nothing otherwise.
std::optional<JsonDocument> parseJson(std::string_view text);

// rapidjson's reader refuses a number beyond a double's range even when it is
// to hand numbers on as their digits. This is such a text made readable: each
// of those numbers stands as a zero and blanks to its width, and is kept here
// as it came, so that a reader's handler can hand the number on unchanged.
struct ReadableJson {
    std::string text;
    // The replaced numbers, each under its place among all the text's numbers in reading order.
    std::map<std::size_t, std::string> numbers;

    // The number at that place as it came, given the digits that the reader read there.
    std::string_view number(std::size_t place, std::string_view read) const;
};

// Nothing when the text is not one JSON value.
std::optional<ReadableJson> readableJson(std::string_view text);

bool isJsonObject(const JsonValue& value);
// The first member of that name; null when there is none or the value is no object.
const JsonValue* jsonMember(const JsonValue& object, std::string_view name);
// The bytes of a string value; nothing for any other kind of value.
std::optional<std::string> jsonString(const JsonValue& value);

}  // namespace qg
