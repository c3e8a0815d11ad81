/*
 * Carries a request from its record to the browser's answer in two stages. The page step fetches a
 * game page, runs the process script on it, hands the page-load log snapshots taken around that
 * work, and saves the state if the script succeeded. The answering step, handlereq, runs the
 * printer script on the page and saves a readable state on both sides of it. A script failure
 * travels on as a red box in the page text, while an exception from the fetch leaves through the
 * callers.
 */
#include "pages/page_road.h"

#include <fmt/format.h>

#include <variant>

#include "base/console.h"
#include "base/secrets.h"
#include "base/time.h"
#include "http/answers.h"
#include "http/page_fetch.h"
#include "logs/page_load_log.h"
#include "logs/text_log.h"
#include "pages/automation.h"
#include "pages/message_box.h"
#include "pages/script_parameters.h"
#include "scripting/masked_text.h"
#include "scripting/script_runners.h"
#include "session/session_id.h"
#include "state/state_files.h"
#include "state/state_saving.h"

namespace qg {

RefType recordOf(const RequestEnvironment& env) {
    RefType ref;
    ref.connection = env.connection;
    // A fresh holder for each record keeps one request's state apart from another's, while copies
    // of this record share it through the pointer.
    ref.stateRef = std::make_shared<StateHolder>();
    ref.stateFiles = std::make_shared<StateFileRecord>();
    ref.sessionData = env.sessionData;
    ref.logChannel = env.logChannel;
    return ref;
}

namespace {

std::string requestText(const Uri& uri, const OptionalForm& params) {
    return loggedForm(uri) + " [" + loggedForm(params) + "]";
}

// Returns a copy, so that later changes to the shared holder do not reach the snapshot; a record
// without a holder gives a default one.
StateHolder stateNow(const RefType& ref) { return ref.stateRef ? *ref.stateRef : StateHolder{}; }

// The process script's text, or the page as fetched with the script's failure
// in a red box; the failure is printed on the console too.
PageOutcome outcomeOf(ScriptResult<std::string> result, const FetchResult& fetched) {
    auto* failure = std::get_if<ScriptFailure>(&result);
    if (!failure) return {std::move(std::get<std::string>(result)), fetched.uri, false};
    consoleLine(maskSecretsInText("Error processing page: " + failure->shown()));
    // The text is built from the fetched page, so the player still gets the game's answer. The
    // flag makes processPage skip the save and fetchProcessedPage add its "<pre>".
    return {addErrorMessageToPage("process-page.lua error: " + failure->shown(), fetched.text), fetched.uri,
            true};
}

}  // namespace

PageOutcome processPage(const RefType& ref, const Uri& uri, const OptionalForm& params,
                        PageLoadWorker& pageLoads) {
    log_debug_msg(ref, "process page: " + requestText(uri, params));
    auto statusBefore = ref.getApiStatusLoader(ref);
    // Taken before the fetch, so the logged time does not shift with a slow answer or a log task
    // that runs late.
    LocalTime time = localTimeOf(utcNow());
    StateHolder stateBefore = stateNow(ref);
    FetchResult fetched = logTimeInterval(ref, "fetchpage: " + loggedForm(uri), [&] {
        // Noted ahead of the fetch, so a request whose fetch throws has already been recorded.
        logRetrievedFile(ref, uri, params);
        return ref.fetchPage(ref, uri, params);
    });
    // Both loaders are obtained here, on either side of the fetch, but called only inside the log
    // task.
    auto statusAfter = ref.getApiStatusLoader(ref);
    FormParams scriptParams = scriptParameters(uri, fetched.uri, params);
    auto result = logTimeInterval(ref, "processed: " + loggedForm(fetched.uri), [&] {
        return runProcessScript(ref, uri, fetched.uri, fetched.text, scriptParams);
    });
    // Taken after the script, which can change the state through the record; what the printer
    // script changes later is not in this snapshot.
    StateHolder stateAfter = stateNow(ref);

    // This has to come before the hand-over below, which moves the fetched text away while a
    // failure page still needs it.
    PageOutcome outcome = outcomeOf(std::move(result), fetched);
    // The task may outlive this call, so it owns all it uses. Its copy of the record still points
    // to the live state holder, which is why the two state snapshots travel separately.
    pageLoads.hand([ref, statusBefore = std::move(statusBefore), statusAfter = std::move(statusAfter), time,
                    stateBefore = std::move(stateBefore), uri, params, received = fetched.uri,
                    page = std::move(fetched.text), stateAfter = std::move(stateAfter)]() mutable {
        std::string before = statusBefore();
        std::string after = statusAfter();
        logTurnData(ref, std::move(before), std::move(time), std::move(stateBefore), uri, params,
                    std::move(received), std::move(page), std::move(after), std::move(stateAfter));
    });
    // A failed script leaves here without a save, though its page has already gone to the log.
    if (outcome.failed) return outcome;

    log_debug_msg(ref, "process-savestate: " + requestText(uri, params));
    saveState(ref);
    log_debug_msg(ref, "processed: " + requestText(uri, params));
    return outcome;
}

FetchResult fetchPageDirect(const RefType& ref, const Uri& uri, const OptionalForm& params) {
    const ConnectionType& c = ref.connection;
    return httpRequestPipe(
        uri, params, FetchConnection{c.cookie, c.userAgent, c.serverUri, c.serverChannel, c.channelPlace});
}

PageTriple fetchProcessedPage(const RefType& ref, const Uri& uri, const OptionalForm& params) {
    PageOutcome outcome = ref.processPage(ref, uri, params);
    std::string text = outcome.failed ? "<pre>" + outcome.text + "</pre>" : std::move(outcome.text);
    log_debug_msg(ref, "return page: " + requestText(uri, params));
    return {std::move(text), std::move(outcome.uri), {{"Content-Type", "text/html; charset=UTF-8"}}};
}

Response statelessPageStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params) {
    PageTriple page = fetchProcessedPage(ref, requestUri, params);
    // The test looks at where the page came from, not at what was asked for: a request for
    // "/main.php" whose page was received from "/fight.php" gets the error box.
    if (page.uri.path == "/fight.php" || page.uri.path == "/choice.php")
        return htmlResponse(addErrorMessageToPage("Error: quillgate can't read state!", page.text), {});
    return handlereq(ref, requestUri, page.uri, std::move(page.headers), params, page.text);
}

Response statefulPageStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params,
                          const FormParams& allparams) {
    auto automation = getStateValue(ref.stateRef, "character", "run automation scripts");
    PageTriple page = automation == "no" ? fetchProcessedPage(ref, requestUri, params)
                                         : interceptAndAutomate(ref, requestUri, params, allparams);
    return handlingStep(ref, requestUri, params, allparams, std::move(page));
}

Response handlingStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params,
                      const FormParams& allparams, PageTriple page) {
    log_debug_msg(ref, "handling: " + loggedForm(page.uri) + "  <- " + loggedForm(requestUri) + " [" +
                           loggedForm(allparams) + "]");
    // Only the headers are moved out; the page's URI and text are passed by reference and stay
    // valid during the call.
    return handlereq(ref, requestUri, page.uri, std::move(page.headers), params, page.text);
}

Response handlereq(const RefType& ref, const Uri& requestUri, const Uri& pageUri, Headers extraHeaders,
                   const OptionalForm& params, const std::string& pageText) {
    log_debug_msg(ref, fmt::format("handlereq: got uri: {} | {} (from {}), size {}, params: {}", pageUri.path,
                                   maskUriText(pageUri.query, PwdMasking::mask), loggedForm(requestUri),
                                   pageText.size(), loggedForm(params)));
    // Asked once, so both saves below follow the same answer whatever the printer script does in
    // between.
    const bool stateReadable = canReadState(ref);
    if (stateReadable) {
        log_debug_msg(ref, "handlereq: saving state");
        // Stores what was changed since the page step, such as an entry set by settingsPage,
        // before the printer script runs.
        saveState(ref);
    } else {
        log_debug_msg(ref, "handlereq: no state yet");
    }
    FormParams scriptParams = scriptParameters(requestUri, pageUri, params);
    auto printed = logTimeInterval(ref, "printing: " + loggedForm(requestUri), [&] {
        return runPrinterScript(ref, requestUri, pageUri, pageText, scriptParams);
    });
    // Placed ahead of the failure check, so changes made by a printer script that then fails are
    // saved as well.
    if (stateReadable) saveState(ref);
    if (auto* failure = std::get_if<ScriptFailure>(&printed))
        return htmlResponse(addErrorMessageToPage("printer.lua error: " + failure->shown(), pageText),
                            std::move(extraHeaders));
    return htmlResponse(std::move(std::get<std::string>(printed)), std::move(extraHeaders));
}

}  // namespace qg
