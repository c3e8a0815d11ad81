// parse_table_string: the script input "params" turned back into Lua source.
#include <cstdio>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/literal.h"
#include "scripting/masked_text.h"
#include "scripting/table_conversion.h"

namespace qg {
namespace {

// The escapes that the printed literal form and Lua read alike, and the bytes they stand for.
constexpr std::string_view escapeLetters = "abtnvfr\"\\";
constexpr std::string_view escapedBytes = "\a\b\t\n\v\f\r\"\\";

// The text between double quotes, written so that Lua reads back the same
// bytes: printable ASCII as in the printed literal form, every other byte as a
// one-letter escape or a three-digit decimal escape.
std::string luaQuoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (auto escape = escapedBytes.find(c); escape != std::string_view::npos) {
            out += '\\';
            out += escapeLetters[escape];
        } else if (byte >= 32 && byte < 127) {
            out += c;
        } else {
            // Exactly three digits, so that a digit after it is never read into it.
            char digits[5];
            std::snprintf(digits, sizeof digits, "\\%03u", static_cast<unsigned>(byte));
            out += digits;
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string parseTableString(const std::string& text) {
    auto pairs = readAsMaybe<FormParams>(text);
    if (!pairs) {
        consoleLine("parse_table_string error: " + printed(maskSecretsInText(text)));
        return "";
    }
    std::string entries;
    for (std::size_t i = 0; i < pairs->size(); ++i) {
        if (i > 0) entries += ", ";
        entries += "[" + std::to_string(i + 1) + "] = { key = " + luaQuoted((*pairs)[i].first) +
                   ", value = " + luaQuoted((*pairs)[i].second) + " }";
    }
    return "return { " + entries + " }";
}

}  // namespace qg
