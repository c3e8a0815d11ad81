#pragma once
// The answers the program sends for the requests it handles. Extra headers
// come first, names unchanged; the reason phrase is always empty.
#include <string>

#include "http/message.h"

namespace qg {

// 200, the extra headers, then "Content-Type: text/html; charset=UTF-8" and "Cache-Control: no-cache".
Response htmlResponse(std::string page, Headers extraHeaders);
// 200 with exactly the extra headers.
Response okResponse(std::string page, Headers extraHeaders);
// 302, the extra headers, then the same two headers as htmlResponse.
Response redirectResponse(std::string page, Headers extraHeaders);
// A failure of the proxy itself: that status, "Content-Type: text/plain; charset=UTF-8",
// "Cache-Control: no-cache", and the text, which begins "Error:".
Response plainErrorResponse(int status, std::string text);

}  // namespace qg
