#include "base/turns.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "support/gate.h"

namespace qg {
namespace {

// The first piece is held until the others wait for their turns, each brought
// by a thread of its own; one of them fails, and the turn passes on all the same.
TEST(Turns, PiecesRunOneAtATimeInTheOrderTheyCameEachOnTheThreadThatBroughtIt) {
    Turns turns("stopped");
    test::Gate firstEntered, firstMayEnd;
    std::mutex mutex;
    std::vector<int> order;
    auto bring = [&](int n) {
        return std::async(std::launch::async, [&, n] {
            const std::thread::id bringer = std::this_thread::get_id();
            bool ranHere = turns.run([&] {
                if (n == 0) {
                    firstEntered.open();
                    firstMayEnd.wait();
                }
                {
                    std::lock_guard lock(mutex);
                    order.push_back(n);
                }
                if (n == 2) throw Failure("piece 2 failed");
                return std::this_thread::get_id() == bringer;
            });
            return ranHere;
        });
    };
    std::vector<std::future<bool>> pieces;
    pieces.push_back(bring(0));
    firstEntered.wait();
    for (std::size_t n = 1; n <= 4; ++n) {
        pieces.push_back(bring(static_cast<int>(n)));
        while (turns.waiting() < n) std::this_thread::yield();
    }
    firstMayEnd.open();
    for (std::size_t n = 0; n < pieces.size(); ++n) {
        if (n == 2)
            EXPECT_THROW(pieces[n].get(), Failure);
        else
            EXPECT_TRUE(pieces[n].get()) << n;
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(turns.waiting(), 0u);
}

// A place is taken on one thread and used on another; the pieces brought after
// it wait for it, a place dropped unused gives up its position, and a place
// used once more waits at the end like any new piece.
TEST(Turns, AReservedPlaceRunsBeforeEveryPieceBroughtAfterIt) {
    Turns turns("stopped");
    std::mutex mutex;
    std::vector<int> order;
    auto note = [&](int n) {
        std::lock_guard lock(mutex);
        order.push_back(n);
    };
    Turns::Place first = turns.reserve();
    auto second = std::async(std::launch::async, [&] { turns.run([&] { note(2); }); });
    while (turns.waiting() < 1) std::this_thread::yield();
    std::optional<Turns::Place> dropped = turns.reserve();
    auto third = std::async(std::launch::async, [&] { turns.run([&] { note(3); }); });
    while (turns.waiting() < 3) std::this_thread::yield();
    dropped.reset();
    EXPECT_EQ(turns.waiting(), 2u);

    std::async(std::launch::async, [&] { first.run([&] { note(1); }); }).get();
    second.get();
    third.get();
    first.run([&] { note(4); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(turns.waiting(), 0u);
}

}  // namespace
}  // namespace qg
