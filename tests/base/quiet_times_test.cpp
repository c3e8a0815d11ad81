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

TEST(QuietTimes, AJobPastItsPatienceOrAfterTheOpeningDoesNotWait) {
    QuietTimes times;
    QuietTimes::Answering answering(times);
    times.awaitQuiet(Steady::now() - 20ms);
    std::future<void> job = jobWithEndlessPatience(times);
    times.open();
    job.get();
    times.awaitQuiet(Steady::now() + 1h);
}

}  // namespace
}  // namespace qg
