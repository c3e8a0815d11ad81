#pragma once
// The chat worker's handler for "/favicon.ico", "/newchatmessages.php" and
// "/submitnewchat.php": each is fetched from the game as it is, over the
// session's chat channel, and answered with status 200 and no headers of the
// program's own. Only "/newchatmessages.php" goes through chat.lua, whose
// failure is printed as "chat error: " and leaves the fetched text. No state,
// page scripts, page-load log or status box is involved.
#include "pages/page_road.h"

namespace qg {

Response chatHandler(const Uri& requestUri, const OptionalForm& params, const RequestEnvironment& env);

// The chat request's record: fetches go straight over the connection, every
// status request asks the game again, and the state holder stays empty.
RefType chatRecord(const RequestEnvironment& env);

}  // namespace qg
