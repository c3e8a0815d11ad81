#pragma once
// The message box: a short coloured message put into a game page so that the
// player sees it while the page stays usable. The message goes in unescaped.
#include <string>
#include <string_view>

namespace qg {

// The page with the box right before its main content block, or, for a text
// without that block, with a plain coloured block in front of the whole text.
std::string addMessageToPage(std::string_view colour, std::string_view message, std::string_view page);

// addMessageToPage in red: how failures are shown in a page.
std::string addErrorMessageToPage(std::string_view message, std::string_view page);

}  // namespace qg
