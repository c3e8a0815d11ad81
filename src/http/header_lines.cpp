#include "http/header_lines.h"

namespace qg {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

}  // namespace

std::string_view withoutLineEnd(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

Headers parseHeaderLines(std::span<const std::string> lines, HeaderNames names) {
    Headers headers;
    for (std::string_view line : lines) {
        if (line.empty()) continue;
        if (isBlank(line.front())) {
            if (!headers.empty()) {
                headers.back().second += ' ';
                headers.back().second += skipBlanks(line);
            }
            continue;
        }
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        std::string_view name = line.substr(0, colon);
        if (name.find_first_of(" \t") != std::string_view::npos) continue;
        std::string_view value = skipBlanks(line.substr(colon + 1));
        headers.emplace_back(names == HeaderNames::standard ? standardHeaderName(name) : std::string(name),
                             std::string(value));
    }
    return headers;
}

}  // namespace qg
