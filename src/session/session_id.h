#pragma once
// The session id: the MD5 digest, in lower-case hex, of the game's session
// cookie value, taken only when the Cookie text holds exactly one such entry.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "session/ref_type.h"

namespace qg {

std::optional<std::string> sessionIdFromCookie(const std::optional<std::string>& cookie);

// The request's session id, with what its state holder holds now.
std::pair<std::optional<std::string>, StateHolder> getSessionIdAndState(const RefType& ref);

// Whether the request's state holder holds loaded state sets.
bool canReadState(const RefType& ref);

}  // namespace qg
