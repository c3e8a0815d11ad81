#include "logs/log_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "base/failure.h"

namespace qg {
namespace {

using namespace std::chrono_literals;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

TEST(LogRunner, RunsActionsInOrderAndGoesOnAfterAFailure) {
    auto channel = std::make_shared<Channel<LogAction>>();
    std::vector<int> ran;
    CaptureStdout();
    {
        LogRunner runner(channel);
        channel->put([&] { ran.push_back(1); });
        channel->put([] { throw Failure("timing-log.txt: Permission denied"); });
        channel->put([&] { ran.push_back(2); });
        channel->put([] { throw UserError("odd"); });
        channel->put([&] { ran.push_back(3); });
    }  // the destructor lets the queued actions finish
    EXPECT_EQ(GetCapturedStdout(),
              "writelog error: timing-log.txt: Permission denied\nwritelog error: user error (odd)\n");
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(LogRunner, ActionsNotBegunByTheDeadlineAreDropped) {
    std::atomic<std::int64_t> nanos{0};
    auto clock = [&] { return SteadyTime(std::chrono::nanoseconds(nanos.load())); };
    auto channel = std::make_shared<Channel<LogAction>>();
    LogRunner runner(channel, {}, nullptr, clock);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::string> ran;
    channel->put([&] {
        released.wait();
        nanos += std::chrono::nanoseconds(6s).count();  // the slow line takes longer than the limit
        ran.push_back("slow");
    });
    channel->put([&] { ran.push_back("late"); });

    testing::internal::CaptureStdout();
    runner.stop(clock() + 5s);
    channel->put([&] { ran.push_back("after stop"); });  // the channel is closed
    release.set_value();
    runner.join();
    EXPECT_EQ(ran, std::vector<std::string>{"slow"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "writelog error: 1 log line not written: the stop's time limit had passed\n");
}

// The pause that lets a page's lines gather must neither hold back a line for
// longer than itself nor keep a stop waiting: here it is an hour.
TEST(LogRunner, LinesPutDuringAPauseRunAfterItAndAStopEndsThePause) {
    auto channel = std::make_shared<Channel<LogAction>>();
    std::promise<void> firstRan;
    std::vector<int> ran;
    LogRunner runner(
        channel, {}, nullptr, [] { return std::chrono::steady_clock::now(); }, 1h);
    channel->put([&] {
        ran.push_back(1);
        firstRan.set_value();
    });
    firstRan.get_future().wait();
    channel->put([&] { ran.push_back(2); });  // put while the runner pauses
    channel->put([&] { ran.push_back(3); });
    runner.stop(std::chrono::steady_clock::now() + 1h);
    runner.join();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace qg
