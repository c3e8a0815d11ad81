#pragma once
// The answering step that every page of the program ends in: printer.lua turns
// the page into the text for the browser, and a readable state is saved before
// and after it, so that the printer script's changes are stored too.
#include <string>

#include "http/message.h"
#include "session/ref_type.h"

namespace qg {

// A status 200 HTML answer of the printer script's text with the extra headers
// before the builder's own. A failing printer script gives the page handed in
// with a red "printer.lua error: " box, and prints nothing on the console.
Response handlereq(const RefType& ref, const Uri& requestUri, const Uri& pageUri, Headers extraHeaders,
                   const OptionalForm& params, const std::string& pageText);

}  // namespace qg
