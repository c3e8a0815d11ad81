/*
 * Joins query and form parameters into one list by appending, so a lookup by name finds the value
 * from the earliest source.
 */
#include "pages/script_parameters.h"

namespace qg {
namespace {

void append(FormParams& to, const std::optional<FormParams>& from) {
    if (from) to.insert(to.end(), from->begin(), from->end());
}

}  // namespace

FormParams scriptParameters(const Uri& requestUri, const Uri& pageUri, const OptionalForm& params) {
    FormParams all;
    // The order sets precedence: with x=1 here and x=2 in the form, firstParameter gives "1".
    append(all, getUriQueryParams(requestUri));
    append(all, getUriQueryParams(pageUri));
    append(all, params);
    return all;
}

FormParams combinedParameters(const Uri& requestUri, const OptionalForm& params) {
    FormParams all;
    append(all, getUriQueryParams(requestUri));
    append(all, params);
    return all;
}

std::optional<std::string> firstParameter(const FormParams& params, std::string_view name) {
    // Names match exactly, case included; a present but empty value comes back as an empty string,
    // not as nullopt.
    for (const auto& [key, value] : params)
        if (key == name) return value;
    return std::nullopt;
}

}  // namespace qg
