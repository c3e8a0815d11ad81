#pragma once
// Page times of several ways side by side. Every round asks each way once, in
// an order that turns by one way per round, with a pause before each request,
// so that no way gains from coming first or from a quiet or busy moment of the
// machine. Every answer must be status 200 with the expected body, else the
// measurement fails: a fast wrong answer counts for nothing.
#include <chrono>
#include <string>
#include <vector>

#include "loopback_get.h"

namespace bench {

struct TimingPlan {
    std::vector<PageRequest> ways;
    std::string expectedBody;
    int warmupRounds = 20;  // asked and checked, not kept
    int rounds = 500;
    std::chrono::milliseconds pause{5};
};

// For each way, its page times in milliseconds, one per round.
std::vector<std::vector<double>> timeInterleaved(const TimingPlan& plan);

// A Failure naming the request when the answer is not the expected page.
void checkAnswer(const PageRequest& request, const PageAnswer& answer, const std::string& expectedBody);

}  // namespace bench
