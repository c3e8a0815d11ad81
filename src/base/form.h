#pragma once
// Form parameters and their application/x-www-form-urlencoded text.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qg {

struct Uri;

using FormParam = std::pair<std::string, std::string>;
using FormParams = std::vector<FormParam>;

// Each byte other than ALPHA, DIGIT, "-", "_", ".", "~" as %XX; a blank as "+".
std::string urlEncode(std::string_view text);
// name=value pairs joined by "&", in order.
std::string formEncode(const FormParams& params);
// "+" as a blank, "%" and two hex digits as that byte; a lone "%" stays.
std::string urlDecode(std::string_view text);
// Pieces split at "&" (an empty piece gives an empty pair, a final "&" nothing),
// each split at its first "=".
FormParams formDecode(std::string_view text);
// The query's parameters; nothing when the URI has no query.
std::optional<FormParams> getUriQueryParams(const Uri& uri);

}  // namespace qg
