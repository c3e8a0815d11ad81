/*
 * Requests every way in rotating order and keeps the times of the rounds after the warm-up.
 * getPage() does the timing itself, so the pause and the comparison of the body stay outside the
 * figures.
 */
#include "page_timing.h"

#include <thread>

#include "base/failure.h"

namespace bench {

void checkAnswer(const PageRequest& request, const PageAnswer& answer, const std::string& expectedBody) {
    if (answer.status == 200 && answer.body == expectedBody) return;
    throw qg::Failure("port " + std::to_string(request.port) + " " + request.target + " answered status " +
                      std::to_string(answer.status) + " with " + std::to_string(answer.body.size()) +
                      " bytes, not the expected page of " + std::to_string(expectedBody.size()) +
                      " bytes; it begins: " + answer.body.substr(0, 300));
}

std::vector<std::vector<double>> timeInterleaved(const TimingPlan& plan) {
    const std::size_t count = plan.ways.size();
    std::vector<std::vector<double>> times(count);
    // Warm-up rounds are the negative ones: 20 of them run from -20 to -1. Adding warmupRounds
    // back makes the rotation start at 0, so three ways are asked 0 1 2, then 1 2 0, then 2 0 1.
    for (int round = -plan.warmupRounds; round < plan.rounds; ++round) {
        for (std::size_t step = 0; step < count; ++step) {
            std::size_t way = (static_cast<std::size_t>(round + plan.warmupRounds) + step) % count;
            std::this_thread::sleep_for(plan.pause);
            PageAnswer answer = getPage(plan.ways[way]);
            checkAnswer(plan.ways[way], answer, plan.expectedBody);
            if (round >= 0) times[way].push_back(answer.milliseconds);
        }
    }
    return times;
}

}  // namespace bench
