/*
 * Checks the extraction of semirare names from source text, in order and with repeats kept.
 */
#include "gamedata/semirares.h"

#include <gtest/gtest.h>

namespace qg {
namespace {

using Names = std::vector<std::string>;

// Spacing is free but SEMIRARE must be in capitals. A match runs to the last entry on its line, so
// A and B come out as one name.
TEST(Semirares, TakeTheNameOfEachSemirareEntry) {
    std::string_view source =
        "\t{ \"All The Rave\", SEMIRARE },\n"
        "{\"Tight\",SEMIRARE}\n"
        "\t{   \"Roomy\",    SEMIRARE   },\n"
        "\t{ \"Ordinary\", NORMAL },\n"
        "\t{ \"Lower\", semirare },\n"
        "{ \"A\", SEMIRARE }, { \"B\", SEMIRARE }\n"
        "\t{ \"All The Rave\", SEMIRARE },";
    EXPECT_EQ(parseSemirares(source),
              (Names{"All The Rave", "Tight", "Roomy", "A\", SEMIRARE }, { \"B", "All The Rave"}));
    EXPECT_EQ(parseSemirares(""), Names{});
}

}  // namespace
}  // namespace qg
