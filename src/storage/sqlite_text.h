#pragma once
// The program's texts are byte strings; SQLite's are UTF-8. Each byte goes to
// SQLite as the character of that code, and comes back as that byte.
#include <string>
#include <string_view>

namespace qg {

// Each byte as the UTF-8 form of the character of its code (0xE9 becomes C3 A9).
std::string bytesToSqliteText(std::string_view bytes);

// The inverse for characters up to 255. What another program stored beyond
// that (characters above 255, bytes that are not UTF-8) is kept as it stands.
std::string sqliteTextToBytes(std::string_view text);

}  // namespace qg
