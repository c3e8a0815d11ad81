/*
 * Builds responses from a status, headers and a body; the two HTML kinds share one helper, which
 * puts its own headers after the caller's.
 */
#include "http/answers.h"

#include <utility>

namespace qg {
namespace {

Response withPageHeaders(int status, std::string page, Headers headers) {
    // Appended without a look at the caller's headers, so a Content-Type passed in would stand
    // beside this one.
    headers.emplace_back("Content-Type", "text/html; charset=UTF-8");
    headers.emplace_back("Cache-Control", "no-cache");
    return Response{status, "", std::move(headers), std::move(page)};
}

}  // namespace

Response htmlResponse(std::string page, Headers extraHeaders) {
    return withPageHeaders(200, std::move(page), std::move(extraHeaders));
}

Response okResponse(std::string page, Headers extraHeaders) {
    // Nothing is added here, so a caller that needs a Content-Type must pass it.
    return Response{200, "", std::move(extraHeaders), std::move(page)};
}

Response redirectResponse(std::string page, Headers extraHeaders) {
    return withPageHeaders(302, std::move(page), std::move(extraHeaders));
}

Response plainErrorResponse(int status, std::string text) {
    return Response{status,
                    "",
                    {{"Content-Type", "text/plain; charset=UTF-8"}, {"Cache-Control", "no-cache"}},
                    std::move(text)};
}

}  // namespace qg
