/*
 * Cuts text into lines, fields and sections by position, copying views and no characters.
 */
#include "gamedata/text_lines.h"

#include <algorithm>

namespace qg {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        // Steps over the line feed, so "a\n\nb" gives a, an empty line and b. Without a further
        // line feed, start passes the end of the text and the loop stops.
        start = end + 1;
    }
    return lines;
}

Row splitRow(std::string_view line) {
    Row fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = line.find('\t', start);
        if (end == std::string_view::npos) {
            // The rest is pushed even when empty. After a trailing tab start equals the line's
            // size, which substr accepts.
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

bool containsMatch(const Pattern& pattern, std::string_view text) { return !pattern.matchAll(text).empty(); }

std::vector<std::string_view> textSection(const std::vector<std::string_view>& lines, const Pattern& start,
                                          const Pattern& end) {
    auto first = std::find_if(lines.begin(), lines.end(),
                              [&](std::string_view line) { return containsMatch(start, line); });
    // The search starts at the section's first line, so earlier end markers don't count; if no
    // start was found, both iterators are the end and the result is empty.
    auto last =
        std::find_if(first, lines.end(), [&](std::string_view line) { return containsMatch(end, line); });
    return {first, last};
}

}  // namespace qg
