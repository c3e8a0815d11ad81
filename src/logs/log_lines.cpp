/*
 * Cuts arriving pieces into lines, carrying an unfinished line over in current_ until a later
 * piece or finish() ends it.
 */
#include "logs/log_lines.h"

#include <utility>

namespace qg {

LineSplitter::LineSplitter(LineEnds ends, LineFn line) : ends_(ends), line_(std::move(line)) {}

void LineSplitter::feed(std::string_view piece) {
    while (!piece.empty()) {
        std::size_t end = piece.find('\n');
        if (end == std::string_view::npos) {
            current_.append(piece);
            return;
        }
        if (current_.empty()) {
            endLine(piece.substr(0, end));  // a whole line within the piece needs no copy
        } else {
            // Pieces "ab" and "c\nd" give the line "abc" and leave "d" waiting.
            current_.append(piece.substr(0, end));
            endLine(current_);
            current_.clear();
        }
        piece.remove_prefix(end + 1);
    }
}

void LineSplitter::finish() {
    if (!current_.empty()) line_(current_, false);
    current_.clear();
}

void LineSplitter::endLine(std::string_view line) {
    // The line is whole by now, so a carriage return that came in an earlier piece than its line
    // feed is dropped too.
    if (ends_ == LineEnds::crlf && line.ends_with('\r')) line.remove_suffix(1);
    line_(line, true);
}

}  // namespace qg
