/*
 * Answers chat requests with a record whose functions are replaced by direct ones. chatRecord sets
 * up those functions, and chatHandler fetches through processPage and sends the text on, passing
 * one path through the chat script first.
 */
#include "pages/chat_handler.h"

#include <variant>

#include "base/console.h"
#include "game/api.h"
#include "http/answers.h"
#include "pages/page_road.h"
#include "pages/script_parameters.h"
#include "scripting/masked_text.h"
#include "scripting/script_runners.h"

namespace qg {

RefType chatRecord(const RequestEnvironment& env) {
    RefType ref = recordOf(env);
    ref.processPage = [](const RefType& r, const Uri& uri, const OptionalForm& params) {
        // The record comes in as a parameter, so a copy with another fetchPage uses its own.
        FetchResult fetched = r.fetchPage(r, uri, params);
        return PageOutcome{std::move(fetched.text), std::move(fetched.uri), false};
    };
    ref.fetchPage = fetchPageDirect;
    ref.fetchPageDirect = fetchPageDirect;
    ref.getApiStatus = loadApiStatus;
    // The loader keeps its own copy of the record and loads nothing until called; two calls load
    // twice.
    ref.getApiStatusLoader = [](const RefType& r) { return [r] { return loadApiStatus(r); }; };
    ref.preloadApiStatus = [](const RefType& r) { loadApiStatus(r); };
    return ref;
}

Response chatHandler(const Uri& requestUri, const OptionalForm& params, const RequestEnvironment& env) {
    RefType ref = chatRecord(env);
    PageOutcome page = ref.processPage(ref, requestUri, params);
    if (requestUri.path != "/newchatmessages.php") return okResponse(std::move(page.text), {});
    auto result =
        runChatScript(ref, requestUri, page.uri, page.text, scriptParameters(requestUri, page.uri, params));
    if (auto* failure = std::get_if<ScriptFailure>(&result)) {
        consoleLine(maskSecretsInText("chat error: " + failure->shown()));
        // The fetched text is still whole here, since it is moved only into an answer.
        return okResponse(std::move(page.text), {});
    }
    return okResponse(std::move(std::get<std::string>(result)), {});
}

}  // namespace qg
