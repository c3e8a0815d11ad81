#pragma once
// The page functions for the proxy's own needs: each goes through one of the
// record's fetch fields, so the page comes with the session's cookie and
// connection. The raw and checked ones also make sure that the page received is
// the page asked for (same path); addresses are paths with an optional query.
#include <string>
#include <string_view>

#include "base/form.h"
#include "base/uri.h"
#include "http/message.h"
#include "session/ref_type.h"

namespace qg {

// A page and the address it finally came from.
struct PagePair {
    std::string text;
    Uri uri;
};

// Through the page step (processPage): a failure page comes back as its text
// between "<pre>" and "</pre>", never as a failure.
PagePair getPage(const RefType& ref, std::string_view address);
PagePair postPage(const RefType& ref, std::string_view address, const FormParams& params);

// Through fetchPage (getPageRaw) or fetchPageDirect (getPageRawDirect). A page
// from "/login.php" or "/maint.php" in place of the one asked for is a
// NotLoggedInException; any other path is a UrlMismatchException.
std::string getPageRaw(const RefType& ref, std::string_view address);
std::string getPageRawDirect(const RefType& ref, std::string_view address);

// postPage, with a page from any other path a UrlMismatchException.
std::string postPageChecked(const RefType& ref, std::string_view address, const FormParams& params);

// Posts the browser's login form over a connection of its own, without a cookie.
// The result keeps only the header pairs named "Location" or "Set-Cookie".
FetchResult postLogin(const Uri& requestUri, const FormParams& params, const std::string& userAgent,
                      const Uri& serverUri);

}  // namespace qg
