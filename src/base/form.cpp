// application/x-www-form-urlencoded texts.
#include "base/form.h"

#include "base/uri.h"

namespace qg {
namespace {

bool staysAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

FormParam decodePiece(std::string_view piece) {
    auto equals = piece.find('=');
    if (equals == std::string_view::npos) return {urlDecode(piece), ""};
    return {urlDecode(piece.substr(0, equals)), urlDecode(piece.substr(equals + 1))};
}

}  // namespace

std::string urlEncode(std::string_view text) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (staysAsIs(byte)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xF];
        }
    }
    return out;
}

std::string formEncode(const FormParams& params) {
    std::string out;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i > 0) out += '&';
        out += urlEncode(params[i].first);
        out += '=';
        out += urlEncode(params[i].second);
    }
    return out;
}

std::string urlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

FormParams formDecode(std::string_view text) {
    FormParams params;
    while (!text.empty()) {
        auto amp = text.find('&');
        params.push_back(decodePiece(text.substr(0, amp)));
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    }
    return params;
}

std::optional<FormParams> getUriQueryParams(const Uri& uri) {
    if (!uri.query.starts_with('?')) return std::nullopt;
    return formDecode(std::string_view(uri.query).substr(1));
}

}  // namespace qg
