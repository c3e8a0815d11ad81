#pragma once
// The fixed-width conversions of the text logs ("%7.1f", "%8.1f", "%-35s").
#include <cstddef>
#include <string>
#include <string_view>

namespace qg {

// The number with exactly one decimal, right-aligned in at least `width`
// characters (a longer number widens the field). It rounds the shortest decimal
// digits that identify the double, a following 5 upwards: 0.25 gives 0.3,
// 1.45 gives 1.5, where rounding the exact binary value would give 0.2 and 1.4.
std::string formatOneDecimal(double value, std::size_t width);

// The text padded with blanks on the right to at least `width` characters, never cut.
std::string padRight(std::string_view text, std::size_t width);

}  // namespace qg
