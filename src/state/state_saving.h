#pragma once
// Saving a request's state: each of the four lasting sets (session, character,
// ascension, day) as a state file, written before the call returns, and as rows of
// the character's state database, queued for its writer in one action that
// creates the tables it needs. The request set is never stored.
#include "session/ref_type.h"

namespace qg {

// Does nothing without a session cookie or a loaded state. The session file is
// written first; the session set must then name the character, and hold a whole
// ascension number and day, for the files that need them, else the save fails at
// that file and queues no rows. A set whose session was cleared during the
// request stores its session set as empty. A file that the request's record
// knows to hold its set is not written again; the rows are the sets as they
// are now, shared with the request, and the writer stores only what its tables
// do not hold yet.
void saveState(const RefType& ref);

// Empties the session's state file, so that the next load of the session starts
// from an empty session set, and marks a loaded state so that the rest of this
// request's saves keep it empty. Fails without a session cookie.
void clearSessionStateFile(const RefType& ref);

}  // namespace qg
