#pragma once
// Case in the ASCII letters only, as protocol words, host names and the game's
// names compare: every other byte stays as it is, whatever locale a script sets.
#include <string>
#include <string_view>

namespace qg {

inline std::string asciiLowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace qg
