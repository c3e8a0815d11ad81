// UTC clock readings and the printed forms of UTC and local times.
#include "base/time.h"

#include <fmt/format.h>

#include "platform/platform.h"

namespace qg {
namespace {

using namespace std::chrono;

constexpr int fractionDigits = 9;  // the readings' resolution: nanoseconds

// "YYYY-MM-DD HH:MM:SS" and the fraction of the second, trailing zeros removed.
std::string printWallClock(const WideUtcTime& time) {
    // Rounds towards the past, so the time of day is never negative before 1970: second -1 gives
    // day -1 and a clock of 86399 s, printed as 1969-12-31 23:59:59.
    auto day = floor<days>(time.second);
    year_month_day date{day};
    hh_mm_ss clock{time.second - day};
    std::string out = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(date.year()),
                                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                  clock.hours().count(), clock.minutes().count(), clock.seconds().count());
    auto fraction = time.fraction.count();
    if (fraction != 0) {
        // The padding keeps each digit's place: 5000000 ns becomes "005000000", then "005". A
        // fraction other than zero has a digit that stops the trimming.
        std::string digits = fmt::format("{:0{}}", fraction, fractionDigits);
        digits.erase(digits.find_last_not_of('0') + 1);
        out += '.';
        out += digits;
    }
    return out;
}

// Takes exactly count digits, with no sign or space. On failure value may hold a partial number,
// so callers use it only after true.
bool digitsAt(std::string_view text, std::size_t pos, std::size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

UtcTime utcNow() { return time_point_cast<nanoseconds>(system_clock::now()); }

// The fraction is computed from the member second, which is therefore declared first. Half a
// second before 1970 gives second -1 and fraction 500000000.
WideUtcTime::WideUtcTime(UtcTime time) : second(floor<seconds>(time)), fraction(time - second) {}

std::string printUtcTime(UtcTime time) { return printUtcTime(WideUtcTime(time)); }

std::string printUtcTime(const WideUtcTime& time) { return printWallClock(time) + " UTC"; }

std::string printLocalTime(const LocalTime& time) {
    std::string out = printWallClock(time.utc + time.offset);
    out += ' ';
    if (!time.zoneName.empty()) {
        out += time.zoneName;
    } else {
        auto minutes = time.offset.count();
        out += minutes < 0 ? '-' : '+';
        // The sign is already written, and a negative count would put a second one into both
        // parts: -210 prints as "-0330".
        if (minutes < 0) minutes = -minutes;
        out += fmt::format("{:02}{:02}", minutes / 60, minutes % 60);
    }
    return out;
}

std::optional<std::pair<WideUtcTime, std::size_t>> readWideUtcTimePrefix(std::string_view text) {
    int year, month, day, hour, minute, second;
    // The order matters: substr throws when it starts past the end, and each digitsAt before it
    // has shown that the text reaches that far.
    if (!digitsAt(text, 0, 4, year) || text.substr(4, 1) != "-" || !digitsAt(text, 5, 2, month) ||
        text.substr(7, 1) != "-" || !digitsAt(text, 8, 2, day) || text.substr(10, 1) != " " ||
        !digitsAt(text, 11, 2, hour) || text.substr(13, 1) != ":" || !digitsAt(text, 14, 2, minute) ||
        text.substr(16, 1) != ":" || !digitsAt(text, 17, 2, second))
        return std::nullopt;
    year_month_day date{std::chrono::year{year}, std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    // Refuses days the month lacks, such as 30 February, and a leap second written as 60.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;

    std::size_t pos = 19;
    std::int64_t fraction = 0;
    if (text.substr(pos, 1) == ".") {
        std::size_t start = ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Digits after the ninth are passed over, which cuts the fraction off without
            // rounding.
            if (pos - start < fractionDigits) fraction = fraction * 10 + (text[pos] - '0');
            ++pos;
        }
        std::size_t count = pos - start;
        if (count == 0 || count > 12) return std::nullopt;
        // Scales a short fraction to nanoseconds: ".5" reads as 5 and grows to 500000000.
        for (std::size_t i = count; i < fractionDigits; ++i) fraction *= 10;
    }
    if (text.substr(pos, 4) != " UTC") return std::nullopt;

    // The chrono type is qualified because the variable declared here already hides its short
    // name.
    sys_seconds seconds = sys_days{date} + hours{hour} + minutes{minute} + std::chrono::seconds{second};
    return std::pair{WideUtcTime{seconds, nanoseconds{fraction}}, pos + 4};
}

std::optional<std::pair<UtcTime, std::size_t>> readUtcTimePrefix(std::string_view text) {
    auto time = readWideUtcTimePrefix(text);
    if (!time) return std::nullopt;
    // Only times that a reading in nanoseconds can hold.
    constexpr auto limit = duration_cast<seconds>(nanoseconds::max()).count() - 1;
    auto count = time->first.second.time_since_epoch().count();
    // The limit is one second inside the 9223372036 whole seconds that 64 bits of nanoseconds
    // hold, so adding a fraction cannot overflow.
    if (count > limit || count < -limit) return std::nullopt;
    return std::pair{UtcTime{time->first.second} + time->first.fraction, time->second};
}

std::optional<UtcTime> readUtcTime(std::string_view text) {
    auto time = readUtcTimePrefix(text);
    if (!time || time->second != text.size()) return std::nullopt;
    return time->first;
}

// Subtracts as whole nanoseconds first, because a double cannot hold present-day counts since 1970
// exactly. Negative when b is the earlier.
double elapsedMs(UtcTime a, UtcTime b) { return static_cast<double>((b - a).count()) / 1e6; }

// The local zone of a UTC reading, from the platform.
LocalTime localTimeOf(UtcTime utc) {
    auto seconds = std::chrono::floor<std::chrono::seconds>(utc).time_since_epoch().count();
    auto zone = platform::localZoneAt(static_cast<std::time_t>(seconds));
    return LocalTime{utc, zone.offset, zone.name};
}

}  // namespace qg
