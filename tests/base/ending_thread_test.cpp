/*
 * Checks what EndingThread's finish(deadline) answers and when the thread counts as ended: after
 * its callable has been destroyed, not merely after the body has returned. Gates hold a thread at
 * a known point, so that a deadline of now() is sure to find it busy, and later() is far enough
 * off never to decide a result.
 */
#include "base/ending_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "support/gate.h"

namespace qg {
namespace {

using namespace std::chrono_literals;

auto now() { return std::chrono::steady_clock::now(); }
auto later() { return now() + 1h; }

TEST(EndingThread, AThreadThatEndsIsJoinedAndLaterCallsGiveTheSameAnswer) {
    int ran = 0;
    EndingThread thread([&] { ++ran; });
    EXPECT_TRUE(thread.finish(later()));
    // A plain int is enough here: finish() has joined the thread, so its increment comes before
    // this read.
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(thread.finish(now()));
}

// Fulfils its promise when the body holding it lets it go.
struct LetGoSignal {
    std::promise<void> letGo;
    ~LetGoSignal() { letGo.set_value(); }
};

TEST(EndingThread, ABusyThreadIsLeftAtTheDeadlineAndLaterCallsStillSaySo) {
    auto release = std::make_shared<test::Gate>();
    auto signal = std::make_shared<LetGoSignal>();
    std::future<void> letGo = signal->letGo.get_future();
    {
        // The move leaves the thread's callable as the only owner of the signal, so the promise is
        // fulfilled just when that callable is destroyed.
        EndingThread thread([release, signal = std::move(signal)] { release->wait(); });
        EXPECT_FALSE(thread.finish(now()));
        release->open();
        // The gate is open and the deadline an hour away, but the first answer, false, stands.
        EXPECT_FALSE(thread.finish(later()));
    }
    letGo.wait();  // the thread left running went on with what it owns
}

// Its destructor waits, so the thread is still letting go of it.
struct SlowToLetGo {
    std::shared_ptr<test::Gate> lettingGo = std::make_shared<test::Gate>();
    std::shared_ptr<test::Gate> mayLetGo = std::make_shared<test::Gate>();
    ~SlowToLetGo() {
        lettingGo->open();
        mayLetGo->wait();
    }
};

TEST(EndingThread, TheThreadHasNotEndedWhileItLetsGoOfWhatItHolds) {
    auto held = std::make_shared<SlowToLetGo>();
    // Both gates are copied out first, because held is empty once it has moved into the thread.
    auto lettingGo = held->lettingGo;
    auto mayLetGo = held->mayLetGo;
    // The body does nothing; what keeps the thread busy is the destructor of its capture, which
    // waits for mayLetGo.
    EndingThread thread([held = std::move(held)] {});
    lettingGo->wait();
    EXPECT_FALSE(thread.finish(now()));
    mayLetGo->open();
}

TEST(EndingThread, AThreadNotFinishedIsJoinedWhenItsOwnerEnds) {
    std::atomic<bool> ran = false;
    {
        EndingThread thread([&] { ran = true; });
    }
    // No finish() was called, so it is the destructor at the end of the inner block that waited
    // for the body.
    EXPECT_TRUE(ran);
}

TEST(EndingThread, AMovedThreadIsFinishedByItsNewOwner) {
    EndingThread first([] {});
    EndingThread second(std::move(first));
    EXPECT_TRUE(second.finish(later()));
}

}  // namespace
}  // namespace qg
