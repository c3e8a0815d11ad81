#include "base/json.h"

namespace qg {

std::optional<JsonDocument> parseJson(std::string_view text, JsonNumbers numbers) {
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
    if (text.empty()) return std::nullopt;
    JsonDocument document;
    if (numbers == JsonNumbers::asText)
        document.Parse<flags | rapidjson::kParseNumbersAsStringsFlag>(text.data(), text.size());
    else
        document.Parse<flags>(text.data(), text.size());
    if (document.HasParseError()) return std::nullopt;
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
