// A worker at the stop: the browsers whose requests wait in its queue are
// answered at once, whatever the request under way does.
#include "server/request_worker.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "http/answers.h"
#include "support/gate.h"

namespace qg {
namespace {

using namespace std::chrono_literals;

RequestItem itemFor(const std::string& path) {
    return RequestItem{*Uri::parseReference(path), std::nullopt, {}, std::make_shared<ReplySlot>()};
}

std::string failureOf(ReplySlot& reply) {
    try {
        reply.wait();
    } catch (const std::exception& e) {
        return failureText(e);
    }
    return "no failure";
}

TEST(RequestWorker, AtTheStopTheQueuedRequestsFailAtOnceAndTheOneUnderWayGoesOn) {
    test::Gate entered;
    test::Gate mayEnd;
    RequestWorker worker([&](const RequestItem& item) {
        entered.open();
        mayEnd.wait();
        return okResponse(item.uri.path, {});
    });
    RequestItem underWay = itemFor("/slow.php");
    worker.submit(underWay);
    entered.wait();
    RequestItem queued[] = {itemFor("/a.php"), itemFor("/b.php")};
    for (const RequestItem& item : queued) worker.submit(item);

    worker.stop();
    for (const RequestItem& item : queued) {
        ASSERT_TRUE(item.reply->isFilled()) << item.uri.path;
        EXPECT_EQ(failureOf(*item.reply), "the proxy is stopping");
    }
    RequestItem late = itemFor("/late.php");
    worker.submit(late);
    EXPECT_EQ(failureOf(*late.reply), "the proxy is stopping");
    EXPECT_FALSE(underWay.reply->isFilled());

    mayEnd.open();
    EXPECT_TRUE(worker.finish(std::chrono::steady_clock::now() + 20s));
    EXPECT_EQ(underWay.reply->wait()->body, "/slow.php");
}

}  // namespace
}  // namespace qg
