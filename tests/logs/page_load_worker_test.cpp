/*
 * Drives PageLoadWorker with real threads to check its queue limit, the order of work, the reports
 * of failing work and the way it ends. Work passed to hand() runs on the worker's thread, and
 * finish() tells whether it was done by the deadline. Promises and atomics bring the threads to
 * the needed point without sleeps.
 */
#include "logs/page_load_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "session/connection_exception.h"

namespace qg {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

auto later() { return std::chrono::steady_clock::now() + std::chrono::hours(1); }

// A worker held up (a slow disk) holds the pages that hand it work back at the
// queue's limit, and every work still runs, in order, once it goes on.
TEST(PageLoadWorker, AWorkerThatIsBehindHoldsThePagesBackAndRunsEveryWork) {
    PageLoadWorker worker;
    std::promise<void> gate;
    // Keeps the worker busy until the gate opens, so the works handed over next pile up in the
    // queue.
    worker.hand([opened = gate.get_future().share()] { opened.wait(); });
    std::atomic<int> handed{0};
    // This and ran are plain variables written on the worker's thread; reading them is sound only
    // after finish() has returned true.
    int handedWhenTheFirstRan = -1;
    std::vector<int> ran;
    std::thread page([&] {
        for (int i = 0; i < 200; ++i) {
            worker.hand([&, i] {
                if (i == 0) handedWhenTheFirstRan = handed;
                ran.push_back(i);
            });
            ++handed;
        }
    });
    while (handed < static_cast<int>(pageLoadQueueLimit)) std::this_thread::yield();
    gate.set_value();
    page.join();
    EXPECT_TRUE(worker.finish(std::chrono::steady_clock::now() + std::chrono::hours(1)));
    // Taking the first work out frees a place, so another hand-over may be counted before that
    // work reads the counter. Hence the margin above the limit; an unbounded queue could run on
    // towards 200.
    EXPECT_LE(handedWhenTheFirstRan, static_cast<int>(pageLoadQueueLimit + 2));
    EXPECT_EQ(ran.size(), 200U);
    EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end()));
}

TEST(PageLoadWorker, AFailingWorkIsReportedAndTheNextOneRuns) {
    std::vector<int> ran;
    PageLoadWorker worker;
    CaptureStdout();
    worker.hand([] { throw NotLoggedInException(); });
    worker.hand([] { throw Failure("no character"); });
    worker.hand([&] { ran.push_back(3); });
    EXPECT_TRUE(worker.finish(later()));
    // Read after finish(), when the reports have been printed. A missing login gets a different
    // label from other failures.
    EXPECT_EQ(GetCapturedStdout(),
              "processpage logging error: Not logged in\npage-load log error: no character\n");
    EXPECT_EQ(ran, std::vector<int>{3});
}

TEST(PageLoadWorker, FinishingTakesNoMoreWorkAndGivesTheSameAnswerAgain) {
    PageLoadWorker worker;
    EXPECT_TRUE(worker.finish(later()));
    bool ran = false;
    // Work handed over after the end is neither run nor left to change the second answer.
    worker.hand([&] { ran = true; });
    EXPECT_TRUE(worker.finish(later()));
    EXPECT_FALSE(ran);
}

// Signals when the work holding it is dropped without running.
struct DropSignal {
    std::promise<void> dropped;
    ~DropSignal() { dropped.set_value(); }
};

TEST(PageLoadWorker, AtTheDeadlineABusyThreadIsLeftAndWorkNotBegunIsDropped) {
    std::promise<void> begun, release;
    std::shared_future<void> released = release.get_future().share();
    auto signal = std::make_shared<DropSignal>();
    // Taken now, because signal is empty once it has been moved into the work.
    std::future<void> dropped = signal->dropped.get_future();
    auto ranLater = std::make_shared<std::atomic<bool>>(false);
    CaptureStdout();
    {
        PageLoadWorker worker;
        worker.hand([&begun, released] {
            begun.set_value();
            released.wait();
        });
        // Moving makes the work the only owner, so the signal fires when the work is destroyed.
        worker.hand([signal = std::move(signal), ranLater] { *ranLater = true; });
        // The first work must be running before the deadline is tested; otherwise it could be
        // dropped as not begun.
        begun.get_future().wait();
        EXPECT_FALSE(worker.finish(std::chrono::steady_clock::now()));
    }
    release.set_value();
    // The busy thread outlives the worker object, so the test waits here until that thread has
    // dropped the second work.
    dropped.wait();
    EXPECT_FALSE(*ranLater);
    EXPECT_EQ(GetCapturedStdout(),
              "page-load log error: a page was not logged: the stop's time limit had passed\n");
}

}  // namespace
}  // namespace qg
