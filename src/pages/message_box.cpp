#include "pages/message_box.h"

#include "base/pattern.h"

namespace qg {
namespace {

// The main content block is the last marker that has a character before it and,
// after at least one more character, the page's closing tags.
const Pattern& insertionPattern() {
    static const Pattern pattern("^(.+)(<div style='overflow: auto'><center><table)(.+)(</body></html>)(.*)$");
    return pattern;
}

std::string box(std::string_view colour, std::string_view message) {
    std::string text = "<center><table width=95%><tr><td><pre style=\"color: ";
    text += colour;
    text += "\">";
    text += message;
    text += "</pre></td></tr></table></center>";
    return text;
}

std::string fallbackBox(std::string_view colour, std::string_view message) {
    std::string text = "<pre style=\"color: ";
    text += colour;
    text += "\">";
    text += message;
    text += "</pre>";
    return text;
}

}  // namespace

std::string addMessageToPage(std::string_view colour, std::string_view message, std::string_view page) {
    auto matches = insertionPattern().matchAll(page);
    if (matches.size() != 1 || matches.front().size() != 5) return fallbackBox(colour, message) + std::string(page);
    const MatchGroups& g = matches.front();
    std::string result;
    result.reserve(page.size() + message.size() + 128);
    result += g[0];
    result += box(colour, message);
    result += "<br>";
    for (std::size_t i = 1; i < g.size(); ++i) result += g[i];
    return result;
}

std::string addErrorMessageToPage(std::string_view message, std::string_view page) {
    return addMessageToPage("red", message, page);
}

}  // namespace qg
