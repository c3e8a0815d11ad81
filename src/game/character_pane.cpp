/*
 * Picks the character's name and three turn and time variables out of the pane's HTML with
 * patterns. getCharpaneInfo fetches the text and hands it to charpaneInfoFromPage, which wraps
 * every lookup in a fact.
 */
#include "game/character_pane.h"

#include "base/literal.h"
#include "base/pattern.h"
#include "game/checked_pages.h"

namespace qg {
namespace {

// Matching and conversion both run inside the fact, so a variable that is not found and a number
// that does not read are held back alike. The text "1,234" gives 1234.
Fact<BigInt> paneNumber(const Pattern& pattern, std::string_view page) {
    return Fact<BigInt>::from([&] { return readNumberWithCommas(getMatchStr(pattern, page)); });
}

// The plain link counts only when it stands alone; otherwise the bold one must.
std::string characterName(std::string_view page) {
    static const Pattern plainLink(R"(<a [^>]*href="charsheet.php">([^<]+)</a>)");
    static const Pattern boldLink(R"(<a [^>]*href="charsheet.php"><b>([^<]+)</b></a>)");
    auto plain = plainLink.matchAll(page);
    // The plain pattern needs a character other than "<" right after the tag, so a bold link never
    // matches it. No plain link, or two of them, leads on to the bold pattern.
    if (plain.size() == 1 && plain.front().size() == 1) return plain.front().front();
    return getMatchStr(boldLink, page);
}

}  // namespace

CharpaneInfo charpaneInfoFromPage(std::string_view page) {
    static const Pattern turnsplayed("var turnsplayed = ([0-9,]+);");
    static const Pattern turnsthisrun("var turnsthisrun = ([0-9,]+);");
    static const Pattern rollover("var rollover = ([0-9,]+);");
    return CharpaneInfo{
        .charName = Fact<std::string>::from([&] { return characterName(page); }),
        .turnsplayed = paneNumber(turnsplayed, page),
        .turnsthisrun = paneNumber(turnsthisrun, page),
        .rollover = paneNumber(rollover, page),
    };
}

CharpaneInfo getCharpaneInfo(const RefType& ref) {
    return charpaneInfoFromPage(getPageRaw(ref, "/charpane.php"));
}

}  // namespace qg
