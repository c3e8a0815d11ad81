/*
 * Chooses the handler for a request in a fixed order: a login carrying a form, then the table of
 * own pages, then forwarding. Each table entry says whether its page needs a readable state. An
 * own page that lacks the state it needs falls back to the stateless road, which ordinary pages
 * also take when no state is readable; otherwise they take the stateful one.
 */
#include "pages/dispatch.h"

#include <string_view>

#include "base/console.h"
#include "logs/text_log.h"
#include "pages/login.h"
#include "pages/own_pages.h"
#include "pages/page_road.h"
#include "pages/settings_copy.h"

namespace qg {
namespace {

struct OwnPage {
    std::string_view path;
    Response (*handler)(const OwnPageRequest&);
    bool needsState;
};

// Compared with the whole path, case included; the login has an entry of its own.
constexpr OwnPage ownPages[] = {
    {"/afterlife.php", afterlifePage, false},
    {"/custom-load-settings", loadSettingsPage, true},
    {"/custom-logs", logsPage, true},
    {"/custom-settings", settingsPage, true},
    {"/custom-store-settings", storeSettingsPage, true},
    {"/quillgate-automation-script", automationScriptPage, true},
};

const OwnPage* findOwnPage(std::string_view path) {
    // The returned pointer stays valid because the table has static storage. The match must be
    // exact: "/custom-logs/" finds nothing and is forwarded.
    for (const OwnPage& page : ownPages)
        if (page.path == path) return &page;
    return nullptr;
}

Response refusedOwnPage(const Uri& requestUri, const OptionalForm& params, const RefType& ref) {
    consoleLine(
        "Error: Can't read state! Don't log in for the first time in a day while in a fight or choice "
        "noncombat, and don't log in while in valhalla!");
    return statelessPageStep(ref, requestUri, params);
}

Response unhandledPage(const Uri& requestUri, const OptionalForm& params, const RefType& ref,
                       const FormParams& allparams, bool stateReadable) {
    log_debug_msg(ref, "page not specifically handled: " + loggedForm(requestUri));
    // Returning here also means that a logout without a readable state stores no settings.
    if (!stateReadable) {
        consoleLine("can't currently read state");
        return statelessPageStep(ref, requestUri, params);
    }
    if (requestUri.path == "/logout.php") {
        // The copy is stored while the session is still open; an exception here skips the forward.
        std::string stored = storeSettingsOnServer(ref);
        consoleLine("stored settings on server (" + std::to_string(stored.size()) + " bytes.)");
    }
    return statefulPageStep(ref, requestUri, params, allparams);
}

}  // namespace

Response dispatchRequest(const Uri& requestUri, const OptionalForm& params, const RefType& ref,
                         const FormParams& allparams, bool stateReadable, BackgroundTasks& tasks) {
    // A "/login.php" request without a form is not in the table either, so it is forwarded as an
    // ordinary page.
    if (requestUri.path == "/login.php" && params)
        return loginHandler(requestUri, ref, allparams, *params, tasks);
    const OwnPage* page = findOwnPage(requestUri.path);
    if (!page) return unhandledPage(requestUri, params, ref, allparams, stateReadable);
    if (page->needsState && !stateReadable) return refusedOwnPage(requestUri, params, ref);
    return page->handler(OwnPageRequest{requestUri, params, ref, allparams});
}

}  // namespace qg
