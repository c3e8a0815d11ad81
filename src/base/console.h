#pragma once
// The console: progress and error notes for the player. Each call writes its
// text whole and flushes it, so lines of several threads never mix, also in a pipe.
#include <string_view>

namespace qg {

// Writes the text followed by a line break.
void consoleLine(std::string_view text);

// Writes the text as it is (it carries its own line breaks).
void consoleWrite(std::string_view text);

}  // namespace qg
