/*
 * Picks the character and the game server for a request from its path, form, cookie and the
 * sessions database. Both choices turn on whether the request is a login post: if so, the stored
 * row is ignored and the submitted name counts. The character name is passed in to selectServer(),
 * which does not look it up itself.
 */
#include "server/server_selection.h"

#include "base/ascii_case.h"
#include "base/environment.h"
#include "server/sessions_table.h"
#include "session/session_id.h"

namespace qg {

bool isLoginPost(const Uri& requestUri, const OptionalForm& params) {
    return requestUri.path == "/login.php" && params.has_value();
}

bool isDevelopmentCharacter(std::string_view name) {
    const std::string lower = asciiLowered(name);
    // Whole names are compared: "AMBREL7" matches at n = 7, while "ambrel07" and "ambrel11" match
    // nothing.
    for (int n = 1; n <= 10; ++n)
        if (lower == "ambrel" + std::to_string(n)) return true;
    return false;
}

std::optional<std::string> storedSessionCharacter(const std::optional<std::string>& cookie,
                                                  Database& sessions) {
    auto sessionId = sessionIdFromCookie(cookie);
    if (!sessionId) return std::nullopt;
    return storedCharacterName(sessions, *sessionId);
}

std::optional<std::string> lookupSessionCharacter(const Uri& requestUri, const OptionalForm& params,
                                                  const std::optional<std::string>& cookie,
                                                  Database& sessions) {
    // A login post without a "loginname" gives no name, even if its cookie has a stored one.
    if (!isLoginPost(requestUri, params)) return storedSessionCharacter(cookie, sessions);
    for (const auto& [name, value] : *params)
        if (name == "loginname") return value;
    return std::nullopt;
}

std::string selectServer(const Uri& requestUri, const OptionalForm& params,
                         const std::optional<std::string>& cookie,
                         const std::optional<std::string>& characterName, Database& sessions) {
    if (auto server = getEnvironmentSetting("QUILLGATE_SERVER")) return *server;
    // Skipped for a login post, so a cookie left from an earlier session cannot decide where the
    // new login goes.
    if (!isLoginPost(requestUri, params)) {
        if (auto sessionId = sessionIdFromCookie(cookie))
            if (auto stored = storedServerAddress(sessions, *sessionId)) return *stored;
    }
    if (characterName && isDevelopmentCharacter(*characterName)) return std::string(developmentServerAddress);
    return std::string(mainServerAddress);
}

}  // namespace qg
