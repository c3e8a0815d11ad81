#pragma once
// The game session's form password ("pwd"), a hexadecimal hash that the
// character pane carries, and the chat command that looks up a player id with it.
// Nothing is kept between calls: each call that needs a page fetches it again.
#include <optional>
#include <string>
#include <string_view>

#include "base/big_int.h"
#include "session/fact.h"
#include "session/ref_type.h"

namespace qg {

// Prints "Getting pwd from charpane..." and fetches the pane. A pane without
// exactly one hash fails only the use of the result.
Fact<std::string> fetchPwdHash(const RefType& ref);

// The session set's "pwd" when the request's state is loaded (a missing entry is
// a UserError, and nothing is fetched); otherwise fetchPwdHash.
std::string getPwd(const RefType& ref);

// The id of the player of that name, from the answer to the chat command
// "/whois <name>"; absent unless the answer links exactly one player.
std::optional<BigInt> lookupPlayerId(std::string_view name, const RefType& ref);

}  // namespace qg
