#pragma once
// JSON through rapidjson. Parsing is iterative, so any depth of nesting is safe;
// objects keep their members' order and repeated names, and strings keep their
// bytes as sent (no UTF-8 check). Callers may use rapidjson directly as well.
#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>

namespace qg {

using JsonValue = rapidjson::Value;
// A parsed text; it owns all its values, which live as long as it does.
using JsonDocument = rapidjson::Document;

// How numbers are kept: as numbers, or as strings holding their text exactly as
// sent, for values handed back to the game that must not be rounded.
enum class JsonNumbers { asNumbers, asText };

// The one JSON value that the text holds (white space around it allowed); nothing otherwise.
std::optional<JsonDocument> parseJson(std::string_view text, JsonNumbers numbers = JsonNumbers::asNumbers);

bool isJsonObject(const JsonValue& value);
// The first member of that name; null when there is none or the value is no object.
const JsonValue* jsonMember(const JsonValue& object, std::string_view name);
// The bytes of a string value; nothing for any other kind of value.
std::optional<std::string> jsonString(const JsonValue& value);

}  // namespace qg
