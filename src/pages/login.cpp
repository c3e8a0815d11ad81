/*
 * Logs the player in to the game and prepares the new session before the browser is redirected.
 * loginHandler checks the password field, posts the form and looks for a cookie in the answer.
 * With one, completeLogin reads the character, records the session, loads state and settings, runs
 * the automate script unless it is switched off, and starts log compression. These steps work on a
 * copy of the request's record that holds the new cookie. A standard exception in them is caught
 * in loginHandler, which still answers with the game's own login response.
 */
#include "pages/login.h"

#include <tuple>
#include <variant>

#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"
#include "base/secrets.h"
#include "game/api.h"
#include "game/checked_pages.h"
#include "http/answers.h"
#include "logs/compression.h"
#include "logs/text_log.h"
#include "pages/api_status.h"
#include "pages/page_road.h"
#include "pages/script_parameters.h"
#include "pages/settings_copy.h"
#include "scripting/masked_text.h"
#include "scripting/script_runners.h"
#include "session/session_id.h"
#include "state/state_database.h"
#include "state/state_saving.h"

namespace qg {
namespace {

// The login headers as the console shows them: cookie values and secret query fields masked.
Headers maskedHeaders(Headers headers) {
    // The parameter is a copy, so masking leaves the headers that go to the browser unchanged.
    for (auto& [name, value] : headers)
        value = name == "Set-Cookie" ? maskCookie(value) : maskUriText(value, PwdMasking::mask);
    return headers;
}

// The request's record under the new session: its cookie, a status box of its own.
RefType loggedInRecord(const RefType& ref, const std::string& cookie) {
    // The copy still shares the request's state holder, so the state that completeLogin loads is
    // seen through both records.
    RefType loggedIn = ref;
    loggedIn.connection.cookie = cookie;
    loggedIn.sessionData.pendingFetchRef = newPendingFetchRef();
    return loggedIn;
}

std::string sessionValue(const RefType& ref, std::string_view name) {
    auto value = getStateValue(ref.stateRef, "session", name);
    if (!value) throw UserError("the new session's state has no \"" + std::string(name) + "\" entry");
    return *value;
}

// Steps that follow the new cookie; a failure leaves the login to its caller's catch.
Response completeLogin(const Uri& requestUri, RefType loggedIn, const FetchResult& login,
                       const FormParams& allparams, BackgroundTasks& tasks) {
    consoleLine("login.php getting state");
    CharacterInfo info = getApiCharacterInfo(loggedIn);
    const std::string name = info.name.get();
    const std::int64_t ascension = info.ascension.get();
    loggedIn.connection.characterName = name;

    auto sessionId = sessionIdFromCookie(loggedIn.connection.cookie);
    consoleLine("Registering new login: " +
                printed(std::tuple(sessionId, loggedIn.connection.serverUri, name, ascension)));
    // Checked before recordSession, so no session is registered under a missing id.
    if (!sessionId) throw UserError("the game's login cookie holds no session id");
    loggedIn.connection.recordSession(*sessionId, loggedIn.connection.serverUri, name, ascension);

    // The session's state file is cleared before the load, and the loaded state is saved at once;
    // the two session values below are read from it.
    clearSessionStateFile(loggedIn);
    *loggedIn.stateRef = loadStoredState(loggedIn);
    saveState(loggedIn);
    const std::string character = sessionValue(loggedIn, "character");
    const std::string ascensionNumber = sessionValue(loggedIn, "ascension number");
    consoleLine("Logging in as " + character + " (ascension " + ascensionNumber + ")");

    consoleLine("loaded settings: " + loadSettingsFromServer(loggedIn).value_or("nothing"));
    // Read after the settings load, so a value brought by it counts. An absent value also lets the
    // script run.
    auto automation = getStateValue(loggedIn.stateRef, "character", "run automation scripts");
    consoleLine("run automation scripts?: " + printed(automation));
    if (automation != "no") {
        auto result =
            runAutomateScript(loggedIn, requestUri, login.uri, "quillgate login redirect", allparams);
        // A failing script is only printed; the state is saved and the login goes on.
        if (auto* failure = std::get_if<ScriptFailure>(&result))
            consoleLine(maskSecretsInText("automate.lua login error: " + failure->shown()));
        saveState(loggedIn);
    }

    // An entry that is not a number starts no compression. The task holds copies of the name and
    // number because it can outlast this request, and hands its stop token to the pacing.
    if (auto number = readAsMaybe<BigInt>(ascensionNumber))
        tasks.start("compression error: ", [name, number = *number](std::stop_token stop) {
            CompressionPacing pacing;
            pacing.stop = stop;
            compressOldDetailedLogs(name, number, pacing);
        });

    consoleLine("login.php redirect");
    // The game's own headers stay, so the browser receives the new cookie along with the added
    // Location.
    Headers headers = login.headers;
    headers.emplace_back("Location", "game.php");
    return redirectResponse(login.text, std::move(headers));
}

}  // namespace

Response nonSecureLoginPage() {
    return htmlResponse(
        "Non-secure login rejected. Non-secure login sends your password in cleartext and is a really bad "
        "idea, especially for proxy connections. Enable javascript to use KoL's safer hash-based login "
        "system!",
        {});
}

Response loginHandler(const Uri& requestUri, const RefType& ref, const FormParams& allparams,
                      const FormParams& params, BackgroundTasks& tasks) {
    auto password = firstParameter(params, "password");
    // Only a field that is present and empty passes: a missing one or "abc" is rejected before
    // anything is sent to the game.
    if (!password || !password->empty()) return nonSecureLoginPage();

    consoleLine("Logging in...");
    FetchResult login = postLogin(requestUri, params, ref.connection.userAgent, ref.connection.serverUri);
    consoleLine("Login fetch " + printed(requestUri.path) + ", gave " + printed(login.uri.path));
    log_debug_msg(ref, "quillgate:login.php (handling request, logging in)");
    auto cookie = findHeader(login.headers, "Set-Cookie");
    consoleLine("new_cookie: " + printed(cookie ? std::optional(maskCookie(*cookie)) : std::nullopt));
    // Without a cookie there is no new session to set up, so the game's page goes through the
    // answering step under the request's own record.
    if (!cookie) {
        consoleLine("Error: No cookie from logging in!");
        consoleLine("  headers: " + printed(maskedHeaders(login.headers)));
        consoleLine("  url: " + maskUriText(printed(login.uri), PwdMasking::mask));
        return handlereq(ref, requestUri, login.uri, login.headers, params, login.text);
    }
    try {
        return completeLogin(requestUri, loggedInRecord(ref, *cookie), login, allparams, tasks);
    } catch (const std::exception& e) {
        consoleLine(
            "Error: Failed to read state. This can happen if you try to log in for the first time in a day "
            "while in combat, in a choice adventure or in valhalla.");
        consoleLine("Login error: " + failureText(e));
        // The game's headers carry the cookie, so the browser still receives it; completeLogin's
        // Location is not added.
        return redirectResponse(login.text, login.headers);
    }
}

}  // namespace qg
