#include "base/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qg {
namespace {

using namespace std::chrono_literals;

// Waits, without a time limit of its own, until the condition holds.
template <class Condition>
void waitUntil(Condition condition) {
    while (!condition()) std::this_thread::yield();
}

TEST(ThreadPool, ATaskAfterAnotherRunsOnTheSameThread) {
    ThreadPool pool;
    std::thread::id first, second;
    pool.start([&](std::stop_token) { first = std::this_thread::get_id(); });
    waitUntil([&] { return pool.running() == 0; });
    pool.start([&](std::stop_token) { second = std::this_thread::get_id(); });
    waitUntil([&] { return pool.running() == 0; });
    EXPECT_EQ(first, second);
    EXPECT_EQ(pool.threads(), 1u);
}

TEST(ThreadPool, TasksAtOnceGetAThreadEach) {
    ThreadPool pool;
    std::mutex mutex;
    std::condition_variable arrived;
    int waiting = 0;
    for (int i = 0; i < 3; ++i)
        pool.start([&](std::stop_token) {
            std::unique_lock lock(mutex);
            ++waiting;
            arrived.notify_all();
            arrived.wait(lock, [&] { return waiting == 3; });  // only if all three run at once
        });
    EXPECT_TRUE(pool.finish(std::chrono::steady_clock::now() + 20s));
    EXPECT_EQ(waiting, 3);
}

TEST(ThreadPool, AThreadIdleForItsLimitEndsAndTheNextTaskGetsANewOne) {
    ThreadPool pool(0s);
    std::atomic<int> ran{0};
    pool.start([&](std::stop_token) { ++ran; });
    waitUntil([&] { return pool.threads() == 0; });
    pool.start([&](std::stop_token) { ++ran; });
    waitUntil([&] { return pool.threads() == 0; });
    EXPECT_EQ(ran, 2);
}

TEST(ThreadPool, FinishingAsksTheTasksToStopWaitsForThemAndRunsNoMore) {
    ThreadPool pool;
    std::atomic<int> stopped{0};
    for (int i = 0; i < 3; ++i)
        pool.start([&](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            wake.wait(lock, stop, [] { return false; });
            ++stopped;
        });
    EXPECT_TRUE(pool.finish(std::chrono::steady_clock::now() + 20s));
    EXPECT_EQ(stopped, 3);
    EXPECT_EQ(pool.threads(), 0u);
    EXPECT_FALSE(pool.start([](std::stop_token) { FAIL() << "ran after the finish"; }));
}

}  // namespace
}  // namespace qg
