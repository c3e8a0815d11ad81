#pragma once
// The MD5 digest (RFC 1321) of a text's bytes.
#include <string>
#include <string_view>

namespace qg {

// 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view text);

}  // namespace qg
