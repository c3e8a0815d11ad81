#include "base/time.h"

#include <gtest/gtest.h>

namespace qg {
namespace {

using namespace std::chrono;

const UtcTime noon = sys_days{2011y / June / 5} + 12h;

TEST(Time, PrintsUtcWithTheFractionTrimmed) {
    struct Case {
        UtcTime time;
        const char* printed;
    };
    const Case cases[] = {
        {noon + 2h + 3min + 27s + 500ms, "2011-06-05 14:03:27.5 UTC"},
        {noon + 2h + 3min + 27s, "2011-06-05 14:03:27 UTC"},
        {noon + 521093800ns, "2011-06-05 12:00:00.5210938 UTC"},
        {noon + 1ns, "2011-06-05 12:00:00.000000001 UTC"},
        {sys_days{1999y / December / 31} + 23h + 59min + 59s + 999999999ns,
         "1999-12-31 23:59:59.999999999 UTC"},
        {UtcTime{}, "1970-01-01 00:00:00 UTC"},
        {UtcTime{} - 1s, "1969-12-31 23:59:59 UTC"},
        {UtcTime{} - 500ms, "1969-12-31 23:59:59.5 UTC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printUtcTime(c.time), c.printed);
        EXPECT_EQ(readUtcTime(c.printed), c.time) << c.printed;
    }
}

// Beyond the years that a count of nanoseconds holds, only the wide form reads.
TEST(Time, AWideTimeHoldsEveryYearOfFourDigits) {
    struct Case {
        WideUtcTime time;
        const char* printed;
    };
    const Case cases[] = {
        {{sys_days{year{0} / January / 1}, 0ns}, "0000-01-01 00:00:00 UTC"},
        {{sys_days{1600y / February / 29} + 12h, 500ms}, "1600-02-29 12:00:00.5 UTC"},
        {{sys_days{9999y / December / 31} + 23h + 59min + 59s, 999999999ns},
         "9999-12-31 23:59:59.999999999 UTC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printUtcTime(c.time), c.printed);
        auto read = readWideUtcTimePrefix(c.printed);
        ASSERT_TRUE(read) << c.printed;
        EXPECT_EQ(read->first, c.time) << c.printed;
        EXPECT_EQ(read->second, std::string_view(c.printed).size());
        EXPECT_EQ(readUtcTime(c.printed), std::nullopt) << c.printed;
    }
    EXPECT_EQ(WideUtcTime(noon - 500ms),
              (WideUtcTime{sys_days{2011y / June / 5} + 11h + 59min + 59s, 500ms}));
}

TEST(Time, PrintsLocalTimeWithItsZone) {
    UtcTime time = noon + 2h + 3min + 27s + 500ms;
    EXPECT_EQ(printLocalTime({time, 120min, "CEST"}), "2011-06-05 16:03:27.5 CEST");
    EXPECT_EQ(printLocalTime({time, 120min, ""}), "2011-06-05 16:03:27.5 +0200");
    EXPECT_EQ(printLocalTime({time, -570min, ""}), "2011-06-05 04:33:27.5 -0930");
    EXPECT_EQ(printLocalTime({time, 0min, ""}), "2011-06-05 14:03:27.5 +0000");
    EXPECT_EQ(printLocalTime({noon, -780min, ""}), "2011-06-04 23:00:00 -1300");
}

TEST(Time, LocalTimeKeepsTheReading) {
    UtcTime now = utcNow();
    LocalTime local = localTimeOf(now);
    EXPECT_EQ(local.utc, now);
    EXPECT_LE(abs(local.offset), 24h);
}

TEST(Time, ElapsedMillisecondsAreExact) {
    EXPECT_EQ(elapsedMs(noon, noon + 12340us), 12.34);
    EXPECT_EQ(elapsedMs(noon, noon + 1ns), 1e-6);
    EXPECT_EQ(elapsedMs(noon + 2s, noon), -2000.0);
    EXPECT_EQ(elapsedMs(noon, noon + 250us), 0.25);
}

}  // namespace
}  // namespace qg
