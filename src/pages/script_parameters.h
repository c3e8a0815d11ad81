#pragma once
// The parameter lists that a request hands its scripts and its own pages.
#include "base/form.h"
#include "base/uri.h"
#include "session/ref_type.h"

namespace qg {

// What the page scripts get: the request URI's query parameters, then those of
// the URI received, then the form parameters. Duplicates stay; nothing is sorted.
FormParams scriptParameters(const Uri& requestUri, const Uri& pageUri, const OptionalForm& params);

// `allparams`: the request URI's query parameters followed by the form parameters.
FormParams combinedParameters(const Uri& requestUri, const OptionalForm& params);

// The value of the first parameter of that name.
std::optional<std::string> firstParameter(const FormParams& params, std::string_view name);

}  // namespace qg
