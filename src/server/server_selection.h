#pragma once
// Which character a request's game session belongs to and which game server the
// request goes to: QUILLGATE_SERVER when set; else, except for a login post, the
// server stored for the session; else the development server for one of the
// development characters, and the main server for everyone else.
#include <optional>
#include <string>
#include <string_view>

#include "base/form.h"
#include "base/uri.h"
#include "session/ref_type.h"
#include "storage/database.h"

namespace qg {

inline constexpr std::string_view mainServerAddress = "http://www.kingdomofloathing.com/";
inline constexpr std::string_view developmentServerAddress = "http://dev.kingdomofloathing.com/";

// A "/login.php" request with a form body: the browser submitting the login.
bool isLoginPost(const Uri& requestUri, const OptionalForm& params);

// "Ambrel1" to "Ambrel10", compared without regard to case.
bool isDevelopmentCharacter(std::string_view name);

// The name in the session's row (absent without a session id or a row).
std::optional<std::string> storedSessionCharacter(const std::optional<std::string>& cookie,
                                                  Database& sessions);

// The character that chooses the server: a login post's first "loginname",
// else the session's stored name.
std::optional<std::string> lookupSessionCharacter(const Uri& requestUri, const OptionalForm& params,
                                                  const std::optional<std::string>& cookie,
                                                  Database& sessions);

// The game server's address text; never checked here.
std::string selectServer(const Uri& requestUri, const OptionalForm& params,
                         const std::optional<std::string>& cookie,
                         const std::optional<std::string>& characterName, Database& sessions);

}  // namespace qg
