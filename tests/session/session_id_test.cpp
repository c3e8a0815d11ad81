/*
 * Checks how a session id is derived from a cookie header, and how a request's id and state are
 * read together. An id exists only when exactly one session cookie matches; a missing cookie and
 * an ambiguous one both give none.
 */
#include "session/session_id.h"

#include <gtest/gtest.h>

namespace qg {
namespace {

TEST(SessionId, TakenOnlyFromExactlyOneLowerCaseSessionCookie) {
    struct Case {
        std::optional<std::string> cookie;
        std::optional<std::string> id;
    };
    // A capital ends the match, so "abc123XYZ" gives the same id as "abc123", while "ABC" leaves
    // nothing to match. A repeated cookie gives no id even when both values agree.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"PHPSESSID=abc123; other=1", "e99a18c428cb38d5f260853678922e03"},
        {"other=1; PHPSESSID=abc123", "e99a18c428cb38d5f260853678922e03"},
        {"xPHPSESSID=0123abcdef", "44b08bdf77b133fbf5c433723e5afcba"},  // not anchored
        {"PHPSESSID=abc123XYZ", "e99a18c428cb38d5f260853678922e03"},    // the group stops at the capital
        {"PHPSESSID=ABC", std::nullopt},
        {"PHPSESSID=", std::nullopt},
        {"PHPSESSID=abc123; PHPSESSID=abc123", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cookie.value_or("(no cookie)"));
        EXPECT_EQ(sessionIdFromCookie(c.cookie), c.id);
    }
}

TEST(SessionId, RecordGivesItsIdAndStateAndWhetherStateIsLoaded) {
    RefType ref;
    ref.connection.cookie = "PHPSESSID=abc123";
    ref.stateRef = std::make_shared<StateHolder>();
    EXPECT_FALSE(canReadState(ref));
    // An unloaded holder is returned as it is, next to a valid id; the two parts do not depend on
    // each other.
    EXPECT_EQ(getSessionIdAndState(ref),
              std::make_pair(std::optional<std::string>("e99a18c428cb38d5f260853678922e03"), StateHolder{}));

    StateSets sets;
    sets.day["d"] = "1";
    *ref.stateRef = sets;
    // The reverse case: no cookie, but loaded state.
    ref.connection.cookie.reset();
    EXPECT_TRUE(canReadState(ref));
    EXPECT_EQ(getSessionIdAndState(ref), std::make_pair(std::optional<std::string>(), StateHolder(sets)));
}

}  // namespace
}  // namespace qg
