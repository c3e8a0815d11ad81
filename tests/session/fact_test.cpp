/*
 * Checks that a Fact stores either a value or the failure of its computation, and that a stored
 * failure is raised again on each read.
 */
#include "session/fact.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace qg {
namespace {

TEST(Fact, KeepsItsValueOrRaisesItsFailureAtEveryRead) {
    Fact<int> good = Fact<int>::from([] { return 7; });
    EXPECT_TRUE(good.holds());
    EXPECT_EQ(good.get(), 7);

    int runs = 0;
    Fact<int> bad = Fact<int>::from([&]() -> int {
        ++runs;
        throw Failure("no rollover");
    });
    EXPECT_FALSE(bad.holds());
    for (int i = 0; i < 2; ++i) {
        try {
            bad.get();
            ADD_FAILURE() << "no failure";
        } catch (const Failure& e) {
            EXPECT_STREQ(e.what(), "no rollover");
        }
    }
    // The function ran once, inside from(); holds() and both reads used the stored outcome.
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace qg
