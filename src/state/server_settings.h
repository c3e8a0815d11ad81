#pragma once
// The copy of a character's lasting state that is kept on the game server: a
// JSON object with the members "character", "ascension", "day" and "timestamp",
// whose innermost values are all strings. The request and session sets are not
// part of it. Applying a copy replaces whole sets, level by level, and only while
// the copy belongs to the same character, ascension and day.
#include <string>
#include <vector>

#include "base/big_int.h"
#include "base/json.h"
#include "session/state_sets.h"

namespace qg {

// The copy of the holder's state at that count of turns played. Needs a loaded
// state whose session set names the character, ascension number and day.
JsonDocument makeServerSettings(const StateRef& holder, const BigInt& turnsplayed);

// Applies a stored copy to the holder and names what was restored: "Nothing"
// alone, or "account", "skills", then "ascension flags" and "day flags" as far as
// the copy matches. A copy older than the character's turns played is not applied.
// A failing call leaves the holder as it was.
std::vector<std::string> loadServerSettings(const StateRef& holder, const JsonValue& stored,
                                            const BigInt& turnsplayedNow);

}  // namespace qg
