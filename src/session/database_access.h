#pragma once
// A request's way to its databases: the two runners of SessionDataType, built
// over the server's hand-over operations. Handing over only queues the action;
// the caller never waits for it and never sees its result.
#include "session/ref_type.h"
#include "storage/database_writers.h"

namespace qg {

// Hands the action to the log database of the request's character and ascension,
// "<character>-<ascension number>.ascension-log.sqlite3", both taken from the
// session set of the request's state. Without either entry it fails and queues nothing.
DatabaseActionFn makeWithAscensionLogDb(QueueDatabaseActionFn queueLogDatabaseAction);

// Hands the action to the state database "character-<name>.state.sqlite3" of the
// connection's character name. Without a name it fails and queues nothing.
DatabaseActionFn makeWithStateDb(QueueDatabaseActionFn queueStateDatabaseAction);

}  // namespace qg
