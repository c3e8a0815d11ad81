/*
 * Gets a page by one of two roads and hands it to the answering step. Without a state the fetched
 * page's address is checked first; with one, a setting picks the fetch or the scripts, and both
 * meet in handlingStep.
 */
#include "pages/forwarded_page.h"

#include "http/answers.h"
#include "logs/text_log.h"
#include "pages/answering_step.h"
#include "pages/automation.h"
#include "pages/message_box.h"

namespace qg {

Response statelessPageStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params) {
    PageTriple page = fetchProcessedPage(ref, requestUri, params);
    // The address the page came from decides, not the one requested: a request for "/main.php"
    // that ends at "/fight.php" gets the box.
    if (page.uri.path == "/fight.php" || page.uri.path == "/choice.php")
        return htmlResponse(addErrorMessageToPage("Error: quillgate can't read state!", page.text), {});
    return handlereq(ref, requestUri, page.uri, std::move(page.headers), params, page.text);
}

Response statefulPageStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params,
                          const FormParams& allparams) {
    auto automation = getStateValue(ref.stateRef, "character", "run automation scripts");
    // An absent setting compares unequal to "no", so it takes the scripts.
    PageTriple page = automation == "no" ? fetchProcessedPage(ref, requestUri, params)
                                         : interceptAndAutomate(ref, requestUri, params, allparams);
    return handlingStep(ref, requestUri, params, allparams, std::move(page));
}

Response handlingStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params,
                      const FormParams& allparams, PageTriple page) {
    log_debug_msg(ref, "handling: " + loggedForm(page.uri) + "  <- " + loggedForm(requestUri) + " [" +
                           loggedForm(allparams) + "]");
    return handlereq(ref, requestUri, page.uri, std::move(page.headers), params, page.text);
}

}  // namespace qg
