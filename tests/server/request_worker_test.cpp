// A worker at the stop: the browsers whose requests wait for their turn are
// answered at once, whatever the request under way does.
#include "server/request_worker.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "base/failure.h"
#include "http/answers.h"
#include "support/gate.h"

namespace qg {
namespace {

using namespace std::chrono_literals;

RequestItem itemFor(const std::string& path) {
    return RequestItem{*Uri::parseReference(path), std::nullopt, {}};
}

std::string outcomeOf(std::future<Response>& answer) {
    try {
        return answer.get().body;
    } catch (const std::exception& e) {
        return failureText(e);
    }
}

// The worker's test double: each request says it has begun, and ends when let.
struct HeldServing {
    test::Gate slowEntered;
    test::Gate mayEnd;
    RequestHandler handler() {
        return [this](const Uri& uri, const OptionalForm&, const RequestEnvironment&) {
            if (uri.path == "/slow.php") {
                slowEntered.open();
                mayEnd.wait();
            }
            return okResponse(uri.path, {});
        };
    }
};

std::future<Response> served(const RequestWorker& worker, const std::string& path) {
    return std::async(std::launch::async, [&worker, path] { return worker.serve(itemFor(path)); });
}

TEST(RequestWorker, AtTheStopTheWaitingRequestsFailAtOnceAndTheOneUnderWayGoesOn) {
    HeldServing held;
    RequestWorker worker(held.handler());
    std::future<Response> underWay = served(worker, "/slow.php");
    held.slowEntered.wait();
    std::future<Response> waiting = served(worker, "/a.php");
    while (worker.waiting() == 0) std::this_thread::yield();

    worker.stop();
    EXPECT_EQ(outcomeOf(waiting), "the proxy is stopping");
    std::future<Response> late = served(worker, "/late.php");
    EXPECT_EQ(outcomeOf(late), "the proxy is stopping");
    EXPECT_EQ(underWay.wait_for(0s), std::future_status::timeout);
    EXPECT_FALSE(worker.finish(std::chrono::steady_clock::now() + 10ms));

    held.mayEnd.open();
    EXPECT_TRUE(worker.finish(std::chrono::steady_clock::now() + 20s));
    EXPECT_EQ(outcomeOf(underWay), "/slow.php");
}

}  // namespace
}  // namespace qg
