/*
 * Runs the printer script over a finished page and wraps the outcome as an HTML answer. The
 * script's parameters are built from both URIs and the form, and the state is saved on either side
 * of the run. The result is a variant of text or failure, and both become a normal answer.
 */
#include "pages/answering_step.h"

#include <fmt/format.h>

#include <variant>

#include "base/secrets.h"
#include "http/answers.h"
#include "logs/text_log.h"
#include "pages/message_box.h"
#include "pages/script_parameters.h"
#include "scripting/script_runners.h"
#include "session/session_id.h"
#include "state/state_saving.h"

namespace qg {

Response handlereq(const RefType& ref, const Uri& requestUri, const Uri& pageUri, Headers extraHeaders,
                   const OptionalForm& params, const std::string& pageText) {
    log_debug_msg(ref, fmt::format("handlereq: got uri: {} | {} (from {}), size {}, params: {}", pageUri.path,
                                   maskUriText(pageUri.query, PwdMasking::mask), loggedForm(requestUri),
                                   pageText.size(), loggedForm(params)));
    // Tested once, so the two saves below are made or skipped together.
    const bool stateReadable = canReadState(ref);
    if (stateReadable) {
        log_debug_msg(ref, "handlereq: saving state");
        saveState(ref);
    } else {
        log_debug_msg(ref, "handlereq: no state yet");
    }
    FormParams scriptParams = scriptParameters(requestUri, pageUri, params);
    auto printed = logTimeInterval(ref, "printing: " + loggedForm(requestUri), [&] {
        return runPrinterScript(ref, requestUri, pageUri, pageText, scriptParams);
    });
    // This comes before the result is examined, so a failing script's changes to the state are
    // saved as well.
    if (stateReadable) saveState(ref);
    if (auto* failure = std::get_if<ScriptFailure>(&printed))
        return htmlResponse(addErrorMessageToPage("printer.lua error: " + failure->shown(), pageText),
                            std::move(extraHeaders));
    return htmlResponse(std::move(std::get<std::string>(printed)), std::move(extraHeaders));
}

}  // namespace qg
