/*
 * Checks how BackgroundTasks ends its work: finish() requests a stop and waits for the tasks, a
 * task started afterwards does not run, and an exception in one task is printed behind that task's
 * label while another still runs.
 */
#include "base/background_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "base/failure.h"
#include "support/console_capture.h"

namespace qg {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundTasks, FinishingAsksTheTasksToStopAndWaitsForThem) {
    BackgroundTasks tasks;
    std::atomic<int> stopped{0};
    for (int i = 0; i < 3; ++i)
        tasks.start("task error: ", [&](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            // The predicate never holds, so only the stop request ends this wait; without one,
            // finish() would reach its deadline and the test would fail.
            wake.wait(lock, stop, [] { return false; });
            ++stopped;
        });
    EXPECT_TRUE(tasks.finish(std::chrono::steady_clock::now() + 20s));
    EXPECT_EQ(stopped, 3);
    EXPECT_EQ(tasks.running(), 0u);

    bool ranLate = false;
    tasks.start("task error: ", [&](std::stop_token) { ranLate = true; });
    // The deadline is already due, yet the result is true, as no task is left to wait for.
    EXPECT_TRUE(tasks.finish(std::chrono::steady_clock::now()));
    EXPECT_FALSE(ranLate);
}

TEST(BackgroundTasks, AFailureEndsItsTaskOnlyAndIsPrintedWithItsLabel) {
    test::ConsoleCapture console;
    BackgroundTasks tasks;
    std::atomic<bool> otherRan{false};
    tasks.start("status retrieval error: ", [](std::stop_token) { throw Failure("the game is away"); });
    tasks.start("task error: ", [&](std::stop_token) { otherRan = true; });
    EXPECT_TRUE(tasks.finish(std::chrono::steady_clock::now() + 20s));
    EXPECT_TRUE(otherRan);
    // Comparing the whole console text also shows that the task that did not fail printed nothing.
    EXPECT_EQ(console.text(), "status retrieval error: the game is away\n");
}

}  // namespace
}  // namespace qg
