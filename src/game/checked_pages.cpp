/*
 * Fetches pages through the functions held in the RefType record and compares the path they came
 * from with the path asked for. getPage and postPage share processed, which makes no comparison;
 * getPageRaw and getPageRawDirect share checkedRaw and differ only in the fetch field they pass.
 * postPageChecked adds the comparison to postPage, and postLogin uses no record at all.
 */
#include "game/checked_pages.h"

#include "base/console.h"
#include "base/literal.h"
#include "base/secrets.h"
#include "http/page_fetch.h"
#include "session/connection_exception.h"

namespace qg {
namespace {

PagePair processed(const RefType& ref, std::string_view address, const OptionalForm& params) {
    PageOutcome outcome = ref.processPage(ref, uriFromString(address), params);
    // The address is kept for a failure too, so postPageChecked can still compare it: a failure
    // page from the path asked for is returned there as ordinary text.
    if (outcome.failed) return {"<pre>" + outcome.text + "</pre>", std::move(outcome.uri)};
    return {std::move(outcome.text), std::move(outcome.uri)};
}

std::string checkedRaw(const RefType& ref, const FetchPageFn& fetch, std::string_view address) {
    Uri asked = uriFromString(address);
    FetchResult result = fetch(ref, asked, std::nullopt);
    // Only paths are compared. A request for "/charpane.php" answered from "/charpane.php?x=1"
    // passes.
    if (result.uri.path == asked.path) return std::move(result.text);
    // This comes after the equality test, so a caller asking for "/login.php" itself receives its
    // text and no exception.
    if (result.uri.path == "/login.php" || result.uri.path == "/maint.php") throw NotLoggedInException();
    // Either address can carry a pwd in its query, as the one built by lookupPlayerId does, so
    // both are masked before printing. The line must precede the throw, which moves result.uri
    // away.
    consoleLine("got uri: " + maskUriText(printed(result.uri), PwdMasking::mask) + " when raw-getting " +
                maskUriText(address, PwdMasking::mask));
    throw UrlMismatchException(std::string(address), std::move(result.uri));
}

}  // namespace

PagePair getPage(const RefType& ref, std::string_view address) {
    return processed(ref, address, std::nullopt);
}

PagePair postPage(const RefType& ref, std::string_view address, const FormParams& params) {
    return processed(ref, address, params);
}

std::string getPageRaw(const RefType& ref, std::string_view address) {
    return checkedRaw(ref, ref.fetchPage, address);
}

std::string getPageRawDirect(const RefType& ref, std::string_view address) {
    return checkedRaw(ref, ref.fetchPageDirect, address);
}

std::string postPageChecked(const RefType& ref, std::string_view address, const FormParams& params) {
    PagePair page = postPage(ref, address, params);
    Uri asked = uriFromString(address);
    if (page.uri.path == asked.path) return std::move(page.text);
    // Prints bare paths without their queries, and does so before page.uri is moved into the
    // exception.
    consoleLine("got uri: " + page.uri.path + " when posting " + asked.path);
    throw UrlMismatchException(std::string(address), std::move(page.uri));
}

// The login post: the browser's login form, sent over a connection of its own.

FetchResult postLogin(const Uri& requestUri, const FormParams& params, const std::string& userAgent,
                      const Uri& serverUri) {
    consoleLine("posting login!");
    FetchResult result = httpRequestSingle(requestUri, params, {std::nullopt, userAgent, serverUri, nullptr});
    // Repeated pairs stay, in their order, since an answer may set several cookies.
    std::erase_if(result.headers,
                  [](const Header& h) { return h.first != "Location" && h.first != "Set-Cookie"; });
    return result;
}

}  // namespace qg
