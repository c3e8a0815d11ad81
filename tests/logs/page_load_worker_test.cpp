#include "logs/page_load_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "session/connection_exception.h"

namespace qg {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

auto later() { return std::chrono::steady_clock::now() + std::chrono::hours(1); }

TEST(PageLoadWorker, AFailingWorkIsReportedAndTheNextOneRuns) {
    std::vector<int> ran;
    PageLoadWorker worker;
    CaptureStdout();
    worker.hand([] { throw NotLoggedInException(); });
    worker.hand([] { throw Failure("no character"); });
    worker.hand([&] { ran.push_back(3); });
    EXPECT_TRUE(worker.finish(later()));
    EXPECT_EQ(GetCapturedStdout(),
              "processpage logging error: Not logged in\npage-load log error: no character\n");
    EXPECT_EQ(ran, std::vector<int>{3});
}

TEST(PageLoadWorker, FinishingTakesNoMoreWorkAndGivesTheSameAnswerAgain) {
    PageLoadWorker worker;
    EXPECT_TRUE(worker.finish(later()));
    bool ran = false;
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
    std::future<void> dropped = signal->dropped.get_future();
    auto ranLater = std::make_shared<std::atomic<bool>>(false);
    CaptureStdout();
    {
        PageLoadWorker worker;
        worker.hand([&begun, released] {
            begun.set_value();
            released.wait();
        });
        worker.hand([signal = std::move(signal), ranLater] { *ranLater = true; });
        begun.get_future().wait();
        EXPECT_FALSE(worker.finish(std::chrono::steady_clock::now()));
    }
    release.set_value();
    dropped.wait();
    EXPECT_FALSE(*ranLater);
    EXPECT_EQ(GetCapturedStdout(),
              "page-load log error: a page was not logged: the stop's time limit had passed\n");
}

}  // namespace
}  // namespace qg
