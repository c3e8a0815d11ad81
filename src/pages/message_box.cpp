#include "pages/message_box.h"

#include <optional>

namespace qg {
namespace {

constexpr std::string_view mainBlockMarker = "<div style='overflow: auto'><center><table";
constexpr std::string_view closingTags = "</body></html>";

// Where the box goes: the page as one line, matched leftmost-longest against
// "^(.+)(MARKER)(.+)(</body></html>)(.*)$". The longest first group ends at the
// last marker that has a character before it and, after at least one more
// character, the closing tags; so the last closing tags are the ones to look
// behind. Found by plain searches, which stay linear however often the marker
// repeats.
std::optional<std::size_t> mainBlockPosition(std::string_view page) {
    std::size_t closing = page.rfind(closingTags);
    if (closing == std::string_view::npos || closing < mainBlockMarker.size() + 2) return std::nullopt;
    std::size_t marker = page.rfind(mainBlockMarker, closing - mainBlockMarker.size() - 1);
    if (marker == std::string_view::npos || marker == 0) return std::nullopt;
    return marker;
}

// The message in its colour, as it goes in front of a text without a main block.
std::string colouredBlock(std::string_view colour, std::string_view message) {
    std::string text = "<pre style=\"color: ";
    text += colour;
    text += "\">";
    text += message;
    text += "</pre>";
    return text;
}

// The coloured block as a centred box, as it goes before the main block.
std::string box(std::string_view colour, std::string_view message) {
    return "<center><table width=95%><tr><td>" + colouredBlock(colour, message) +
           "</td></tr></table></center>";
}

}  // namespace

std::string addMessageToPage(std::string_view colour, std::string_view message, std::string_view page) {
    std::optional<std::size_t> position = mainBlockPosition(page);
    if (!position) return colouredBlock(colour, message) + std::string(page);
    std::string result;
    result.reserve(page.size() + message.size() + 128);
    result += page.substr(0, *position);
    result += box(colour, message);
    result += "<br>";
    result += page.substr(*position);
    return result;
}

std::string addErrorMessageToPage(std::string_view message, std::string_view page) {
    return addMessageToPage("red", message, page);
}

}  // namespace qg
