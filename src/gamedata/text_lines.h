#pragma once
// How the data files are cut up: into lines at line feeds, lines into
// tab-separated fields, and a file into the section between two marker lines.
// The pieces are views into the text, which must outlive them.
#include <string_view>
#include <vector>

#include "base/pattern.h"

namespace qg {

// The lines of the text, cut at line feeds only (a carriage return stays at the
// end of its line). A final line feed ends the last line and starts no new one,
// so the empty text has no line at all.
std::vector<std::string_view> splitLines(std::string_view text);

// The fields of one line: each TAB ends a field, and so does the line's end.
// "a\tb" gives a and b, "a\t" gives a and the empty field, "" gives one empty field.
using Row = std::vector<std::string_view>;
Row splitRow(std::string_view line);

// The lines from the first that the start pattern matches anywhere in, up to
// but not including the first line from there on (that one included) that the
// end pattern matches in; to the end when none does. Empty when no line
// matches the start pattern.
std::vector<std::string_view> textSection(const std::vector<std::string_view>& lines, const Pattern& start,
                                          const Pattern& end);

// Whether the pattern matches anywhere in the text.
bool containsMatch(const Pattern& pattern, std::string_view text);

}  // namespace qg
