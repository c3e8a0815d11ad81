#pragma once
// Texts that a script shaped (its error messages, its debug prints, the
// parameter texts it hands over) carry no known structure, yet may hold the
// form password or a password. Before such a text goes to the console or a text
// log, the values of secret fields are masked wherever they appear in one of
// the two forms the program writes parameters in: query pairs (pwd=...) and
// printed pairs (("pwd","...")). Secret fields are those of base/secrets.h,
// pwd included.
#include <string>
#include <string_view>

namespace qg {

std::string maskSecretsInText(std::string_view text);

}  // namespace qg
