/*
 * Derives the session id from the request's Cookie text and pairs it with a copy of the request's
 * state.
 */
#include "session/session_id.h"

#include "base/md5.h"
#include "base/pattern.h"

namespace qg {

std::optional<std::string> sessionIdFromCookie(const std::optional<std::string>& cookie) {
    if (!cookie) return std::nullopt;
    static const Pattern sessionCookie("PHPSESSID=([0-9a-z]+)");
    auto matches = sessionCookie.matchAll(*cookie);
    // "PHPSESSID=abc; PHPSESSID=def" matches twice and gives no id, just as no match does.
    if (matches.size() != 1) return std::nullopt;
    return md5Hex(matches.front().at(0));
}

std::pair<std::optional<std::string>, StateHolder> getSessionIdAndState(const RefType& ref) {
    // A null stateRef counts as an empty holder.
    StateHolder state = ref.stateRef ? *ref.stateRef : StateHolder{};
    return {sessionIdFromCookie(ref.connection.cookie), std::move(state)};
}

bool canReadState(const RefType& ref) { return ref.stateRef && ref.stateRef->has_value(); }

}  // namespace qg
