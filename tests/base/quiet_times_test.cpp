#include "base/quiet_times.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

namespace qg {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A job that "came" an hour from now has all the patience it could want, so
// only the end of the answering, or the opening, lets it go.
std::future<void> jobWithEndlessPatience(QuietTimes& times) {
    return std::async(std::launch::async, [&times] { times.awaitQuiet(Steady::now() + 1h); });
}

TEST(QuietTimes, AJobWaitsWhileARequestIsAnsweredAndGoesOnceTheAnswersAreOut) {
    QuietTimes times;
    times.awaitQuiet(Steady::now() + 1h);  // nothing is being answered: no wait at all
    std::optional<QuietTimes::Answering> first(times), second(times);
    std::future<void> job = jobWithEndlessPatience(times);
    first.reset();
    EXPECT_EQ(job.wait_for(50ms), std::future_status::timeout) << "one request is still being answered";
    second.reset();
    job.get();
}

// Each wait is given a limit that only a fault reaches; the answering ends
// last, so that a job a fault left waiting still ends.
TEST(QuietTimes, AJobPastItsPatienceOrAfterTheOpeningDoesNotWait) {
    QuietTimes times;
    std::optional<QuietTimes::Answering> answering(times);
    std::future<void> pastPatience =
        std::async(std::launch::async, [&times] { times.awaitQuiet(Steady::now() - 20ms); });
    EXPECT_EQ(pastPatience.wait_for(20s), std::future_status::ready) << "a job past its patience waited";
    std::future<void> job = jobWithEndlessPatience(times);
    EXPECT_EQ(job.wait_for(50ms), std::future_status::timeout) << "a request is still being answered";
    times.open();
    EXPECT_EQ(job.wait_for(20s), std::future_status::ready) << "the opening left a waiting job waiting";
    std::future<void> afterOpening = jobWithEndlessPatience(times);
    EXPECT_EQ(afterOpening.wait_for(20s), std::future_status::ready) << "a job after the opening waited";
    answering.reset();
}

}  // namespace
}  // namespace qg
