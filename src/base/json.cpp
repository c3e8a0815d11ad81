#include "base/json.h"

#include <string>

namespace qg {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNumberCharacter(char c) {
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// A well-formed JSON number with a fraction or an exponent whose digits before
// the exponent are all zeros: "0.00", "-0e5", "0.0E+40".
bool isZeroWithFractionOrExponent(std::string_view token) {
    if (token.starts_with('-')) token.remove_prefix(1);
    if (!token.starts_with('0')) return false;
    token.remove_prefix(1);
    bool marked = false;
    if (token.starts_with('.')) {
        std::size_t zeros = token.find_first_not_of('0', 1);
        if (zeros == 1) return false;
        token.remove_prefix(zeros == std::string_view::npos ? token.size() : zeros);
        marked = true;
    }
    if (token.starts_with('e') || token.starts_with('E')) {
        token.remove_prefix(token.size() > 1 && (token[1] == '+' || token[1] == '-') ? 2 : 1);
        if (token.empty() || token.find_first_not_of("0123456789") != std::string_view::npos) return false;
        return true;
    }
    return marked && token.empty();
}

// rapidjson 1.1 reads a zero that has a fraction or an exponent in full
// precision as a wrong number ("0e100" as -2e146, "0.000000000000000000000000"
// as -2e-192). Such a zero is handed over as "0.0", its sign kept, which reads
// right. Texts inside strings are left alone. Nothing when there is no such zero.
std::optional<std::string> withZerosMended(std::string_view text) {
    std::string out;
    bool mended = false;
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (inString || c == '"' || !(c == '-' || isDigit(c))) {
            if (inString && c == '\\' && i + 1 < text.size())
                out += text[i++];
            else if (c == '"')
                inString = !inString;
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isNumberCharacter(text[end])) ++end;
        std::string_view token = text.substr(i, end - i);
        if (isZeroWithFractionOrExponent(token)) {
            out += token.starts_with('-') ? "-0.0" : "0.0";
            mended = true;
        } else {
            out += token;
        }
        i = end;
    }
    if (!mended) return std::nullopt;
    return out;
}

}  // namespace

std::optional<JsonDocument> parseJson(std::string_view text, JsonNumbers numbers) {
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
    if (text.empty()) return std::nullopt;
    JsonDocument document;
    if (numbers == JsonNumbers::asText) {
        document.Parse<flags | rapidjson::kParseNumbersAsStringsFlag>(text.data(), text.size());
    } else {
        std::optional<std::string> mended = withZerosMended(text);
        if (mended) text = *mended;
        document.Parse<flags>(text.data(), text.size());
    }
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
