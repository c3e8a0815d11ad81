/*
 * Replaces secret values in free text by the mask in two passes, printed pairs first and query
 * pairs over the result. Each pass copies the text up to a secret value, writes the mask and
 * resumes after the value, so everything else comes out byte for byte.
 */
#include "scripting/masked_text.h"

#include "base/literal.h"
#include "base/secrets.h"

namespace qg {
namespace {

// Asks the form masking itself by sending a probe pair through it: a name is secret when the "x"
// comes back changed. The list of secret names thus stays in one place.
bool isSecretName(const std::string& name) {
    return maskFormParams(FormParams{{name, "x"}}, PwdMasking::mask).front().second != "x";
}

bool isQueryNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '%' || c == '+' || c == '[' || c == ']';
}

bool endsQueryValue(char c) {
    return c == '&' || c == '#' || c == '"' || c == '\'' || c == ')' || c == ' ' || c == '\t' || c == '\r' ||
           c == '\n';
}

// Masks the value after each "name=" whose name is secret.
std::string maskQueryPairs(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t equals = text.find('='); equals != std::string_view::npos;
         equals = text.find('=', equals + 1)) {
        std::size_t start = equals;
        while (start > copied && isQueryNameByte(text[start - 1])) --start;
        // The name is decoded first, so "p%77d=" counts as "pwd=".
        if (start == equals || !isSecretName(urlDecode(text.substr(start, equals - start)))) continue;
        std::size_t end = equals + 1;
        while (end < text.size() && !endsQueryValue(text[end])) ++end;
        out.append(text.substr(copied, equals + 1 - copied));
        out.append(secretMask);
        copied = end;
        // The next search starts at end, so an "=" inside the masked value is not taken for a new
        // pair. In "a=1&pwd=x=y&b=2" the value is "x=y", and the search resumes at "&b".
        equals = end - 1;
    }
    out.append(text.substr(copied));
    return out;
}

// Masks the second text of each printed pair ("name","value") whose name is secret.
std::string maskPrintedPairs(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t open = text.find("(\""); open != std::string_view::npos;
         open = text.find("(\"", open + 1)) {
        LiteralInput in{text, open + 1};
        std::string name, value;
        // A step that fails leaves copied as it was, so the passage is later copied unchanged, and
        // the search goes on one byte after this opening.
        if (!readLiteral(in, name) || !isSecretName(name) || !literal_detail::take(in, ',')) continue;
        literal_detail::skipSpace(in);
        std::size_t valueStart = in.pos;
        if (!readLiteral(in, value)) continue;
        out.append(text.substr(copied, valueStart - copied));
        out.append(printed(secretMask));
        copied = in.pos;
        open = in.pos - 1;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

std::string maskSecretsInText(std::string_view text) { return maskQueryPairs(maskPrintedPairs(text)); }

}  // namespace qg
