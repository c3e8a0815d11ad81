#include "base/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qg {
namespace {

// Waits until the condition holds; the test's own time limit is the backstop.
template <class F>
void waitFor(F condition) {
    while (!condition()) std::this_thread::yield();
}

TEST(Channel, AWriterWaitsWhileTheBudgetIsSpentAndEveryItemArrivesInOrder) {
    Channel<int> channel(2);
    std::atomic<int> put{0};
    std::thread writer([&] {
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(channel.put(i));
            ++put;
        }
    });
    std::vector<int> taken;
    // The reader takes only once the writer is held back (or done): never more than the budget at once.
    while (taken.size() < 5) {
        waitFor([&] { return channel.heldBack() == 1 || put == 5; });
        std::deque<int> batch = channel.takeAll();
        EXPECT_LE(batch.size(), 2U);
        taken.insert(taken.end(), batch.begin(), batch.end());
    }
    writer.join();
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4}));
}

// An item heavier than the whole budget goes into an empty queue, and holds
// back whatever comes after it until it is taken.
TEST(Channel, AnItemHeavierThanTheBudgetGoesIntoAnEmptyQueueAlone) {
    Channel<int> channel(4);
    EXPECT_TRUE(channel.put(1, 10));
    std::thread writer([&] { EXPECT_TRUE(channel.put(2, 1)); });
    waitFor([&] { return channel.heldBack() == 1; });
    EXPECT_EQ(channel.take(), 1);
    writer.join();
    EXPECT_EQ(channel.take(), 2);
    EXPECT_TRUE(channel.put(3, 3));
    std::thread second([&] { EXPECT_TRUE(channel.put(4, 2)); });
    waitFor([&] { return channel.heldBack() == 1; });
    EXPECT_EQ(channel.take(), 3);
    second.join();
    EXPECT_EQ(channel.take(), 4);
}

TEST(Channel, ClosingLetsAHeldBackWriterGoWithoutItsItem) {
    Channel<int> channel(1);
    ASSERT_TRUE(channel.put(1));
    std::thread writer([&] { EXPECT_FALSE(channel.put(2)); });
    waitFor([&] { return channel.heldBack() == 1; });
    channel.close();
    writer.join();
    EXPECT_EQ(channel.take(), 1);
    EXPECT_EQ(channel.take(), std::nullopt);
    EXPECT_FALSE(channel.put(3));
}

}  // namespace
}  // namespace qg
