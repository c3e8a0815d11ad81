// The login post: the browser's login form, sent over a connection of its own.
#include "base/console.h"
#include "game/checked_pages.h"
#include "http/page_fetch.h"

namespace qg {

FetchResult postLogin(const Uri& requestUri, const FormParams& params, const std::string& userAgent,
                      const Uri& serverUri) {
    consoleLine("posting login!");
    FetchResult result = httpRequestSingle(requestUri, params, {std::nullopt, userAgent, serverUri, nullptr});
    std::erase_if(result.headers,
                  [](const Header& h) { return h.first != "Location" && h.first != "Set-Cookie"; });
    return result;
}

}  // namespace qg
