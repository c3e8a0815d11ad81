#pragma once
// What every fuzz target shares: the input as a text, the console kept quiet,
// and a check that stops the run with a message when a property fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qg::fuzz {

inline std::string_view inputText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The readers write progress lines to the console (standard output); libFuzzer
// reports on standard error, which stays.
inline void silenceConsole() {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

// A property that must hold for every input: its failure is a fault, reported
// as a crash with the input that shows it.
inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property failed: %s\n", property);
    std::abort();
}

// The printed literal form is printable ASCII on one line.
inline bool isOneAsciiLine(std::string_view text) {
    for (char c : text)
        if (c < 32 || c > 126) return false;
    return true;
}

}  // namespace qg::fuzz
