#include "base/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace qg {
namespace {

TEST(NumberFormat, OneDecimalRoundsTheShortestDigitsHalfUp) {
    struct Case {
        double value;
        std::size_t width;
        const char* text;
    };
    const Case cases[] = {
        {12.34, 7, "   12.3"},
        {0.04, 7, "    0.0"},
        {0.04, 8, "     0.0"},
        {0.05, 7, "    0.1"},
        {0.25, 7, "    0.3"},  // the double is just below 0.25; its shortest digits are not
        {0.35, 7, "    0.4"},
        {1.45, 7, "    1.5"},
        {2.5, 1, "2.5"},
        {9.96, 7, "   10.0"},
        {99.95, 1, "100.0"},
        {0.0, 7, "    0.0"},
        {7.0, 1, "7.0"},
        {1e6, 1, "1000000.0"},
        {1234567.89, 7, "1234567.9"},
        {1234567.89, 8, "1234567.9"},
        {123.0, 3, "123.0"},
        {1e-300, 1, "0.0"},
        {0.95, 1, "1.0"},
        {-1.25, 7, "   -1.3"},
        {-0.04, 1, "-0.0"},
        {1e21, 1, "1000000000000000000000.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatOneDecimal(c.value, c.width), c.text) << c.value;
    EXPECT_EQ(formatOneDecimal(std::numeric_limits<double>::infinity(), 5), "  inf");
    EXPECT_EQ(formatOneDecimal(std::numeric_limits<double>::quiet_NaN(), 3), "nan");
}

TEST(NumberFormat, PadsOnTheRightWithoutCutting) {
    EXPECT_EQ(padRight("2011-06-05 14:03:27 UTC", 35), "2011-06-05 14:03:27 UTC            ");
    EXPECT_EQ(padRight("", 3), "   ");
    EXPECT_EQ(padRight("abcdef", 3), "abcdef");
}

}  // namespace
}  // namespace qg
