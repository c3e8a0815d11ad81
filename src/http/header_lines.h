#pragma once
// Header lines as both sides of the program read them.
#include <span>
#include <string>
#include <string_view>

#include "http/message.h"

namespace qg {

// The line without its line feed and a carriage return before it.
std::string_view withoutLineEnd(std::string_view line);

// "Name: value" lines (line ends already removed): the value starts after the
// white space that follows the colon and keeps any white space at its end. A
// line beginning with white space continues the header before it, joined by a
// blank. A line without a colon, or whose name is empty or holds white space,
// is dropped. Names are kept as sent, or put in their standard form when asked.
enum class HeaderNames { asSent, standard };
Headers parseHeaderLines(std::span<const std::string> lines, HeaderNames names);

}  // namespace qg
