#pragma once
// The pages that the program answers itself, chosen by path in the dispatch:
// its handling of the afterlife page, the settings page that printer.lua draws,
// the store and load of the settings copy, the log viewer and a run of
// intercept.lua on demand. The settings and automation pages act only for a
// request that carries the game's current form password "pwd"; for any other
// they answer "Invalid pwd field".
#include "base/form.h"
#include "http/message.h"
#include "session/ref_type.h"

namespace qg {

// One request as the own pages see it.
struct OwnPageRequest {
    const Uri& uri;
    const OptionalForm& params;
    const RefType& ref;
    const FormParams& allparams;  // the query's parameters, then the form's
};

// Whether the first "pwd" of allparams is the game's current form password.
bool pwdCheck(const RefType& ref, const FormParams& allparams);

// Fetched and processed like any page; the session's state file is then emptied
// and stays empty to the end of the request.
Response afterlifePage(const OwnPageRequest& request);
Response loadSettingsPage(const OwnPageRequest& request);
Response logsPage(const OwnPageRequest& request);
// "action" "set state" sets (or, with an empty value, removes) one state entry;
// any other action fails the request.
Response settingsPage(const OwnPageRequest& request);
Response storeSettingsPage(const OwnPageRequest& request);
Response automationScriptPage(const OwnPageRequest& request);

}  // namespace qg
