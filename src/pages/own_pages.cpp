/*
 * Answers the program's own pages, either with a short HTML text or by passing a page on to the
 * answering step. Handlers that change settings, move the settings copy or run the intercept
 * script first compare the request's form password with the session's and stop on a mismatch.
 * Changes go into the state holder of the request's record, where the answering step finds them
 * when it saves the state and runs the printer script.
 */
#include "pages/own_pages.h"

#include <variant>

#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"
#include "game/form_password.h"
#include "http/answers.h"
#include "logs/log_viewer.h"
#include "logs/text_log.h"
#include "pages/message_box.h"
#include "pages/page_road.h"
#include "pages/script_parameters.h"
#include "pages/settings_copy.h"
#include "scripting/masked_text.h"
#include "scripting/script_runners.h"
#include "state/state_saving.h"

namespace qg {
namespace {

Response invalidPwd() { return htmlResponse("Invalid pwd field", {}); }

}  // namespace

bool pwdCheck(const RefType& ref, const FormParams& allparams) {
    std::string pwd = getPwd(ref);
    // An absent field gives an empty optional, which differs from every string, so a request
    // without "pwd" is refused.
    return firstParameter(allparams, "pwd") == pwd;
}

Response afterlifePage(const OwnPageRequest& request) {
    PageTriple page = fetchProcessedPage(request.ref, request.uri, request.params);
    // This must follow the fetch: the page step saves the state after a successful script run,
    // which would fill the file again.
    clearSessionStateFile(request.ref);
    return handlereq(request.ref, request.uri, page.uri, std::move(page.headers), request.params, page.text);
}

Response loadSettingsPage(const OwnPageRequest& request) {
    if (!pwdCheck(request.ref, request.allparams)) return invalidPwd();
    auto loaded = loadSettingsFromServer(request.ref);
    if (!loaded) return htmlResponse("Error: No quillgate settings stored on server.", {});
    return htmlResponse("Settings loaded: " + *loaded + ".", {});
}

Response logsPage(const OwnPageRequest& request) {
    return htmlResponse(customLogsPage(logNameFromQuery(request.uri.query)), {});
}

Response settingsPage(const OwnPageRequest& request) {
    if (!pwdCheck(request.ref, request.allparams)) return invalidPwd();
    const FormParams& all = request.allparams;
    if (auto action = firstParameter(all, "action")) {
        if (*action != "set state") throw UserError("unknown settings action " + printed(*action));
        auto set = firstParameter(all, "stateset");
        auto name = firstParameter(all, "name");
        auto value = firstParameter(all, "value");
        // All three fields are needed; if one is absent, nothing changes and the page is still
        // drawn. With stateset "character", name "run automation scripts" and value "no", the
        // entry becomes "no" and automationScriptPage then declines to run; an empty value removes
        // the entry.
        if (set && name && value) {
            if (value->empty())
                unsetStateValue(request.ref.stateRef, *set, *name);
            else
                setStateValue(request.ref.stateRef, *set, *name, *value);
        }
    }
    // No game page is fetched, so the request's own URI doubles as the page URI. A readable state
    // is saved in this step, which stores the entry set above.
    return handlereq(request.ref, request.uri, request.uri, {}, request.params, "Empty page.");
}

Response storeSettingsPage(const OwnPageRequest& request) {
    if (!pwdCheck(request.ref, request.allparams)) return invalidPwd();
    std::string stored = storeSettingsOnServer(request.ref);
    return htmlResponse("Stored " + std::to_string(stored.size()) + " bytes.", {});
}

Response automationScriptPage(const OwnPageRequest& request) {
    const RefType& ref = request.ref;
    if (!pwdCheck(ref, request.allparams)) return invalidPwd();
    if (getStateValue(ref.stateRef, "character", "run automation scripts") == "no")
        return htmlResponse(
            "Automation is currently disabled (scripts are not allowed to download pages). Go to the "
            "quillgate settings to change it.",
            {});
    const std::string tail = loggedForm(request.uri) + " [" + loggedForm(request.allparams) + "]";
    log_debug_msg(ref, "run-intercept: " + tail);
    // The method name depends only on whether the request carried a form at all.
    auto result = runInterceptScript(ref, request.uri, request.allparams, request.params ? "POST" : "GET");
    log_debug_msg(ref, "ran-intercept: " + tail);
    PageTriple page;
    if (auto* failure = std::get_if<ScriptFailure>(&result)) {
        std::string message = "intercept.lua error: " + failure->shown();
        consoleLine(maskSecretsInText(message));
        // A failed script becomes a page from "/error", so that it passes through the same
        // answering step as an intercepted page.
        page = {
            addErrorMessageToPage(message, "{ Quillgate automation script. }"), uriFromString("/error"), {}};
    } else {
        auto& intercepted = std::get<InterceptedPage>(result);
        page = {std::move(intercepted.text), uriFromString(intercepted.uriText), {}};
    }
    return handlingStep(ref, request.uri, request.params, request.allparams, std::move(page));
}

}  // namespace qg
