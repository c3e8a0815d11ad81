#include "pages/chat_handler.h"

#include <gtest/gtest.h>

#include "pages/api_status.h"

namespace qg {
namespace {

// Unlike a page request's, the chat record keeps no status: each request for it
// asks the game again, and the session's status box is left alone.
TEST(ChatRecord, EveryStatusRequestAsksTheGameAgain) {
    RequestEnvironment env;
    env.sessionData.pendingFetchRef = newPendingFetchRef();
    const auto box = env.sessionData.pendingFetchRef->get();
    RefType ref = chatRecord(env);
    int requests = 0;
    ref.fetchPageDirect = [&requests](const RefType&, const Uri& uri, const OptionalForm&) {
        return FetchResult{"{\"n\":" + std::to_string(++requests) + "}", uri, {}};
    };

    EXPECT_EQ(ref.getApiStatus(ref), "{\"n\":1}");
    auto loader = ref.getApiStatusLoader(ref);
    EXPECT_EQ(requests, 1);  // taken, not yet run
    EXPECT_EQ(loader(), "{\"n\":2}");
    EXPECT_EQ(loader(), "{\"n\":3}");
    ref.preloadApiStatus(ref);
    EXPECT_EQ(requests, 4);
    EXPECT_EQ(env.sessionData.pendingFetchRef->get(), box);
    EXPECT_FALSE(ref.stateRef->has_value());
}

}  // namespace
}  // namespace qg
