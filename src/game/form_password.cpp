/*
 * Obtains the pwd and uses it to send a chat command. getPwd chooses between the loaded session
 * state and a fetch by fetchPwdHash, and lookupPlayerId puts the result into its request.
 */
#include "game/form_password.h"

#include "base/console.h"
#include "base/failure.h"
#include "base/form.h"
#include "base/literal.h"
#include "base/pattern.h"
#include "game/checked_pages.h"
#include "session/session_id.h"
#include "session/state_sets.h"

namespace qg {

Fact<std::string> fetchPwdHash(const RefType& ref) {
    static const Pattern pwdhash(R"re(var pwdhash = "([0-9a-f]+)";)re");
    consoleLine("Getting pwd from charpane...");
    // The fetch stands outside the fact, so its failure is thrown from this call at once; only a
    // failed match waits for get().
    std::string pane = getPageRaw(ref, "/charpane.php");
    return Fact<std::string>::from([&] { return getMatchStr(pwdhash, pane); });
}

std::string getPwd(const RefType& ref) {
    if (!canReadState(ref)) return fetchPwdHash(ref).get();
    auto pwd = getStateValue(ref.stateRef, "session", "pwd");
    if (!pwd) throw UserError("the form password is missing from the session state");
    return std::move(*pwd);
}

std::optional<BigInt> lookupPlayerId(std::string_view name, const RefType& ref) {
    static const Pattern playerLink(R"re(<a target=mainpane href="showplayer.php\?who=([0-9]+)">)re");
    FormParams command{{"pwd", getPwd(ref)}, {"graf", "/whois " + std::string(name)}};
    // Encoding keeps a space, "&" or "=" in the name within the "graf" value instead of letting it
    // start another parameter.
    std::string answer = getPageRaw(ref, "/submitnewchat.php?" + formEncode(command));
    auto links = playerLink.matchAll(answer);
    if (links.size() != 1) return std::nullopt;
    return readAsMaybe<BigInt>(links.front().at(0));
}

}  // namespace qg
