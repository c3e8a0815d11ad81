/*
 * Checks which database file name an action is queued under and when queuing is refused. A spy
 * stands in for the queue and records names without running the actions, so no database is opened.
 * The log database takes its name from the session set, the state database from the connection.
 */
#include "session/database_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/failure.h"

namespace qg {
namespace {

// The returned function holds a pointer to the spy, so the spy must outlive each function built
// from it.
struct QueueSpy {
    std::vector<std::string> names;
    QueueDatabaseActionFn fn() {
        return [this](const std::string& name, DatabaseAction) { names.push_back(name); };
    }
};

// Gives a request whose state is loaded, with all sets but the session one left empty.
RefType requestWithSession(StateMap session) {
    RefType ref;
    StateSets sets;
    sets.session = std::move(session);
    ref.stateRef = std::make_shared<StateHolder>(sets);
    return ref;
}

TEST(DatabaseAccess, LogDatabaseIsNamedByCharacterAndAscensionOfTheSessionSet) {
    QueueSpy spy;
    DatabaseActionFn withLog = makeWithAscensionLogDb(spy.fn());
    withLog(requestWithSession({{"character", "Bob"}, {"ascension number", "12"}}), [](Database&) {});
    EXPECT_EQ(spy.names, std::vector<std::string>{"Bob-12.ascension-log.sqlite3"});
}

TEST(DatabaseAccess, LogDatabaseWithoutItsEntriesFailsAndQueuesNothing) {
    QueueSpy spy;
    DatabaseActionFn withLog = makeWithAscensionLogDb(spy.fn());
    EXPECT_THROW(withLog(requestWithSession({{"ascension number", "12"}}), [](Database&) {}), UserError);
    EXPECT_THROW(withLog(requestWithSession({{"character", "Bob"}}), [](Database&) {}), UserError);
    // A holder without sets raises Failure, unlike a loaded state that lacks an entry, which
    // raises UserError.
    RefType unloaded;
    unloaded.stateRef = std::make_shared<StateHolder>();
    EXPECT_THROW(withLog(unloaded, [](Database&) {}), Failure);
    EXPECT_TRUE(spy.names.empty());
}

TEST(DatabaseAccess, StateDatabaseIsNamedByTheConnectionsCharacter) {
    QueueSpy spy;
    DatabaseActionFn withState = makeWithStateDb(spy.fn());
    // The session set names another character, so a name taken from there would show up in the
    // queued file name.
    RefType ref = requestWithSession({{"character", "Other"}});
    ref.connection.characterName = "Bob";
    withState(ref, [](Database&) {});
    ref.connection.characterName.reset();
    EXPECT_THROW(withState(ref, [](Database&) {}), UserError);
    // One name, not two: the call without a character threw before it reached the queue.
    EXPECT_EQ(spy.names, std::vector<std::string>{"character-Bob.state.sqlite3"});
}

}  // namespace
}  // namespace qg
