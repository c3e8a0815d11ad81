#pragma once
// Masks for secrets in what the program writes out (console, text logs, the
// page-load log). What goes to the game and to scripts is never masked.
#include <optional>
#include <string>
#include <string_view>

#include "base/form.h"

namespace qg {

inline constexpr std::string_view secretMask = "***";

// Whether pwd values are masked too: yes on the console and in the text logs;
// no in state files, databases and the detailed log, whose formats keep them.
enum class PwdMasking { mask, keep };

// A Cookie or Set-Cookie text with every cookie's value masked: "PHPSESSID=***; a=***".
std::string maskCookie(std::string_view cookie);
// Masks the values of fields whose name contains "password", of "response", and of "pwd" if asked.
FormParams maskFormParams(const FormParams& params, PwdMasking pwd);
std::optional<FormParams> maskFormParams(const std::optional<FormParams>& params, PwdMasking pwd);
// The same masking for the query of an address text.
std::string maskUriText(std::string_view uriText, PwdMasking pwd);

}  // namespace qg
