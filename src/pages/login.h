#pragma once
// The login: the browser's "/login.php" form, refused unless its "password"
// field is present and empty (the game's hash-based login), else posted to the
// game. With the new session cookie the session is registered under the name
// the game's API gives, its state is prepared afresh, the settings copy is
// restored, automate.lua runs once, the character's older detailed logs are
// compressed in the background, and the browser goes on to "game.php".
#include "base/background_tasks.h"
#include "base/form.h"
#include "http/message.h"
#include "session/ref_type.h"

namespace qg {

// The login record has a status box of its own, so that the character facts
// come from the new session's API status and never from an earlier login's.
Response loginHandler(const Uri& requestUri, const RefType& ref, const FormParams& allparams,
                      const FormParams& params, BackgroundTasks& tasks);

Response nonSecureLoginPage();

}  // namespace qg
