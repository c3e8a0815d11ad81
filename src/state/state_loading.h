#pragma once
// The state sets of a request, read from the state files. The session's own set
// names the character, ascension and day; what it does not name yet (a new
// session, or one whose file was emptied) is found from the game's character
// pane, the day map file of the game day and, when that does not know the day
// yet, the character sheet, and put into the session set for the next save.
#include "session/ref_type.h"
#include "session/state_sets.h"

namespace qg {

// The five sets, the request set empty. The request's holder is not touched and
// the session file is not written; a day map file may be. Fails without a session
// cookie (before any file is read), on a failed or unexpected page and on a
// damaged state file.
StateSets loadStateFromFiles(const RefType& ref);

}  // namespace qg
