#include "base/secrets.h"

#include <algorithm>

namespace qg {
namespace {

bool isSecretField(std::string_view name, PwdMasking pwd) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower.find("password") != std::string::npos || name == "response" ||
           (pwd == PwdMasking::mask && name == "pwd");
}

// The text with each separated piece replaced by what maskPiece makes of it.
std::string maskPieces(std::string_view text, char separator, auto&& maskPiece) {
    std::string out;
    while (true) {
        auto end = text.find(separator);
        out += maskPiece(text.substr(0, end));
        if (end == std::string_view::npos) return out;
        out += separator;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

std::string maskCookie(std::string_view cookie) {
    return maskPieces(cookie, ';', [](std::string_view piece) {
        // What follows the first "=" is masked; a piece without one is a nameless
        // cookie's value, masked whole but for the blanks before it.
        auto equals = piece.find('=');
        auto keep = equals != std::string_view::npos ? equals + 1 : piece.find_first_not_of(' ');
        if (keep == std::string_view::npos) return std::string(piece);
        return std::string(piece.substr(0, keep)) + std::string(secretMask);
    });
}

FormParams maskFormParams(const FormParams& params, PwdMasking pwd) {
    FormParams masked = params;
    for (auto& [name, value] : masked)
        if (isSecretField(name, pwd)) value = secretMask;
    return masked;
}

std::optional<FormParams> maskFormParams(const std::optional<FormParams>& params, PwdMasking pwd) {
    if (!params) return std::nullopt;
    return maskFormParams(*params, pwd);
}

std::string maskUriText(std::string_view uriText, PwdMasking pwd) {
    auto question = uriText.find('?');
    if (question == std::string_view::npos) return std::string(uriText);
    auto hash = uriText.find('#', question);
    std::string_view query =
        uriText.substr(question + 1, hash == std::string_view::npos ? hash : hash - question - 1);
    std::string out(uriText.substr(0, question + 1));
    out += maskPieces(query, '&', [pwd](std::string_view piece) {
        auto equals = piece.find('=');
        if (equals == std::string_view::npos || !isSecretField(urlDecode(piece.substr(0, equals)), pwd))
            return std::string(piece);
        return std::string(piece.substr(0, equals + 1)) + std::string(secretMask);
    });
    if (hash != std::string_view::npos) out.append(uriText.substr(hash));
    return out;
}

}  // namespace qg
