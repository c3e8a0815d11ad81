/*
 * Builds the two runners that turn a request into a database file name and pass the action on
 * under that name. The name is worked out on the calling thread, before the queue is touched, so a
 * missing entry raises at the caller.
 */
#include "session/database_access.h"

#include "base/failure.h"
#include "session/state_sets.h"

namespace qg {
namespace {

std::string sessionEntry(const RefType& ref, std::string_view name) {
    auto value = getStateValue(ref.stateRef, "session", name);
    if (!value) throw UserError("the session state has no \"" + std::string(name) + "\" entry");
    return *value;
}

}  // namespace

DatabaseActionFn makeWithAscensionLogDb(QueueDatabaseActionFn queueLogDatabaseAction) {
    return [queue = std::move(queueLogDatabaseAction)](const RefType& ref, DatabaseAction action) {
        // Character "Ann" with ascension number "12" gives "Ann-12.ascension-log.sqlite3"; the
        // number goes in as the text the session set holds.
        std::string character = sessionEntry(ref, "character");
        std::string ascension = sessionEntry(ref, "ascension number");
        queue(character + "-" + ascension + ".ascension-log.sqlite3", std::move(action));
    };
}

DatabaseActionFn makeWithStateDb(QueueDatabaseActionFn queueStateDatabaseAction) {
    return [queue = std::move(queueStateDatabaseAction)](const RefType& ref, DatabaseAction action) {
        const auto& name = ref.connection.characterName;
        if (!name) throw UserError("the connection has no character name for its state database");
        queue("character-" + *name + ".state.sqlite3", std::move(action));
    };
}

}  // namespace qg
