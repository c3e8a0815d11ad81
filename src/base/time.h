#pragma once
// Clock readings and their printed forms. Clocks are parameters with a default,
// so that tests can set the time.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qg {

using UtcTime = std::chrono::sys_time<std::chrono::nanoseconds>;
using Clock = std::function<UtcTime()>;

UtcTime utcNow();

// A UTC time of any year that the printed form holds (0000 to 9999), to the
// nanosecond. UtcTime, a count of nanoseconds in 64 bits, spans only the years
// 1678 to 2262: this is for times read back from files, which may lie beyond.
struct WideUtcTime {
    WideUtcTime() = default;
    WideUtcTime(std::chrono::sys_seconds second, std::chrono::nanoseconds fraction)
        : second(second), fraction(fraction) {}
    // Every UtcTime is one.
    WideUtcTime(UtcTime time);

    std::chrono::sys_seconds second{};
    std::chrono::nanoseconds fraction{0};  // within the second: 0 to 999999999
    bool operator==(const WideUtcTime&) const = default;
};

// A local time with its zone: the UTC reading, the zone's offset and its name
// (empty when the zone has none).
struct LocalTime {
    UtcTime utc;
    std::chrono::minutes offset{0};
    std::string zoneName;
};

LocalTime localTimeOf(UtcTime utc);

// "2011-06-05 14:03:27.5 UTC": the fraction with trailing zeros removed, no point when zero.
std::string printUtcTime(UtcTime time);
std::string printUtcTime(const WideUtcTime& time);
// "2011-06-05 16:03:27.5 CEST", or "+0200" in place of the name when the zone has none.
std::string printLocalTime(const LocalTime& time);
// Reads the printed form of a UTC time exactly as written.
std::optional<UtcTime> readUtcTime(std::string_view text);
// Reads a printed UTC time at the start of the text: the time and how many characters it took.
std::optional<std::pair<UtcTime, std::size_t>> readUtcTimePrefix(std::string_view text);
std::optional<std::pair<WideUtcTime, std::size_t>> readWideUtcTimePrefix(std::string_view text);

// The exact difference b - a in milliseconds.
double elapsedMs(UtcTime a, UtcTime b);

}  // namespace qg
