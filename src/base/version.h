#pragma once
// The program's version, and the user agent that carries it to the game and to
// the data sources. A new version also makes the data files be fetched anew.
#include <string_view>

namespace qg {

inline constexpr std::string_view programVersion = "2.21b-testing-pellam-3";
inline constexpr std::string_view programUserAgent = "quillgate/2.21b-testing-pellam-3";
static_assert(programUserAgent.ends_with(programVersion), "the user agent names the program's version");

}  // namespace qg
