/*
 * Checks that session records are shared by requests with the same session id and server, and kept
 * apart otherwise, by comparing the channels and references that setUpSession returns.
 */
#include "server/session_map.h"

#include <gtest/gtest.h>

#include "support/stand_in_game.h"

namespace qg {
namespace {

TEST(SessionMap, OneRecordPerSessionIdAndServer) {
    test::StandInGame one, two;
    SessionMap sessions;
    // Both callbacks drop their actions, so setting up a session here runs no database work.
    DatabaseQueues queues{[](const std::string&, DatabaseAction) {},
                          [](const std::string&, DatabaseAction) {}};
    auto bob = setUpSession(sessions, "PHPSESSID=bob", one.address(), queues);
    EXPECT_NE(bob.mainChannel, bob.chatChannel);
    EXPECT_FALSE(bob.sessionData.pendingFetchRef->get()->get().status.has_value());
    EXPECT_FALSE(bob.sessionData.itemCacheRef->get().has_value());

    // Another cookie in front changes the header text but not the session id, so the existing
    // record is returned.
    auto again = setUpSession(sessions, "a=1; PHPSESSID=bob", one.address(), queues);
    EXPECT_EQ(again.mainChannel, bob.mainChannel);
    EXPECT_EQ(again.sessionData.pendingFetchRef, bob.sessionData.pendingFetchRef);

    auto elsewhere = setUpSession(sessions, "PHPSESSID=bob", two.address(), queues);
    EXPECT_NE(elsewhere.mainChannel, bob.mainChannel);
    auto nobody = setUpSession(sessions, std::nullopt, one.address(), queues);
    // Two session cookies count as no id, which puts this request in the same record as one
    // without a cookie.
    auto stillNobody = setUpSession(sessions, "PHPSESSID=a; PHPSESSID=b", one.address(), queues);
    EXPECT_NE(nobody.mainChannel, bob.mainChannel);
    EXPECT_EQ(stillNobody.mainChannel, nobody.mainChannel);
    // The three records are bob on the first server, bob on the second, and the one without an id
    // on the first.
    EXPECT_EQ(sessions.with([](auto& map) { return map.size(); }), 3u);
}

}  // namespace
}  // namespace qg
