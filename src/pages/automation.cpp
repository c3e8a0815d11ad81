/*
 * Passes a request through two scripts in turn: the intercept script produces a page and its
 * address, and the automate script gets both and returns the final text. Each result is a variant
 * checked for failure before its text is used. A script failure ends the road early with a page
 * holding an error box, so the caller still gets a PageTriple.
 */
#include "pages/automation.h"

#include <variant>

#include "base/console.h"
#include "logs/text_log.h"
#include "pages/message_box.h"
#include "scripting/masked_text.h"
#include "scripting/script_runners.h"

namespace qg {
namespace {

std::string scriptFailureText(std::string_view script, const ScriptFailure& failure) {
    return std::string(script) + " error: " + failure.shown();
}

}  // namespace

PageTriple interceptAndAutomate(const RefType& ref, const Uri& requestUri, const OptionalForm& params,
                                const FormParams& allparams) {
    const std::string tail = loggedForm(requestUri) + " [" + loggedForm(allparams) + "]";
    log_debug_msg(ref, "run-intercept: " + tail);
    auto intercepted = logTimeInterval(ref, "intercepting: " + loggedForm(requestUri), [&] {
        // The form's presence counts, not its content: an empty form still gives "POST".
        return runInterceptScript(ref, requestUri, allparams, params ? "POST" : "GET");
    });
    log_debug_msg(ref, "ran-intercept: " + tail);
    // Without a page there is nothing to automate, so the second script is not run.
    if (auto* failure = std::get_if<ScriptFailure>(&intercepted)) {
        std::string message = scriptFailureText("intercept.lua", *failure);
        consoleLine(maskSecretsInText(message));
        return {addErrorMessageToPage(message, "{No page loaded.}"), uriFromString("/error"), {}};
    }
    auto& page = std::get<InterceptedPage>(intercepted);
    log_debug_msg(ref, "run-automate: " + tail);
    // An address that is not a URI fails the request here, where it is first used.
    Uri pageUri = uriFromString(page.uriText);
    auto automated = logTimeInterval(ref, "automating: " + loggedForm(requestUri), [&] {
        return runAutomateScript(ref, requestUri, pageUri, page.text, allparams);
    });
    log_debug_msg(ref, "ran-automate: " + tail);
    if (auto* failure = std::get_if<ScriptFailure>(&automated)) {
        std::string message = scriptFailureText("automate.lua", *failure);
        consoleLine(maskSecretsInText(message));
        // The intercepted page and its address survive a failed automate run; only the box is
        // added.
        return {addErrorMessageToPage(message, page.text), std::move(pageUri), {}};
    }
    return {std::move(std::get<std::string>(automated)), std::move(pageUri), {}};
}

}  // namespace qg
