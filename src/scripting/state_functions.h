#pragma once
// get_state and set_state: the page scripts' view of the request's state sets.
// Scripts name the sets "session", "character", "ascension", "day" and
// "fight"; "fight" is the day set's entries whose names begin "fight.", named
// without that prefix. The request set is not reachable. Every failure is a
// UserError raised before anything changes, and the state's availability is
// checked before the set name.
#include <string>

#include "session/ref_type.h"

namespace qg {

// The entry's value, or the empty text when the set has none. "character" may
// be read but not written.
std::string getScriptState(const RefType& ref, const std::string& set, const std::string& name);

// Stores the value under the name; the empty value removes the entry. The
// change lives in the request's state until the request saves it.
void setScriptState(const RefType& ref, const std::string& set, const std::string& name,
                    const std::string& value);

}  // namespace qg
