#pragma once
#include <string_view>

namespace qg {

inline constexpr std::string_view programVersion = "2.21b-testing-pellam-3";
inline constexpr std::string_view programUserAgent = "quillgate/2.21b-testing-pellam-3";

}  // namespace qg
