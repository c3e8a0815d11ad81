#pragma once
// The character's state database, "character-<name>.state.sqlite3", owned by its
// writer. Every save fills it, but it is never read back into the state: the state
// a request works with always comes from the state files. Before a request has its
// state, the database is prepared (its tables created, the day map kept) on the
// writer, while the request goes on to read the files.
#include <string>

#include "session/ref_type.h"
#include "session/state_sets.h"

namespace qg {

// Hands the preparation to the state database's writer, then gives the state of
// the state files. Fails, before any file is read, when the connection has no
// character name. The preparation's own failures stay on the writer.
StateHolder loadStoredState(const RefType& ref);

// Queues the preparation and returns at once. The preparation, on the writer,
// learns the session's character and day (from its session table, else from the
// character pane, the game's API status, the day map and the character sheet)
// and creates the tables of that character, ascension and day.
void loadStateFromDatabase(const RefType& ref);

// The character name of the request's connection; a Failure when it has none.
std::string sessionCharacterName(const RefType& ref);

}  // namespace qg
