/*
 * Names the running version and fetches the latest one, whose text loses its white space and must
 * then pass a pattern and length check. Text that fails the check becomes "?" and raises no
 * exception.
 */
#include "gamedata/version_check.h"

#include <array>

#include "base/pattern.h"
#include "base/version.h"
#include "gamedata/data_sources.h"

namespace qg {
namespace {

// The Unicode space separators beyond Latin-1, as UTF-8, and the no-break space.
constexpr std::array<std::string_view, 16> utf8Spaces{
    "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

std::size_t utf8SpaceLength(std::string_view rest) {
    for (std::string_view space : utf8Spaces)
        if (rest.starts_with(space)) return space.size();
    return 0;
}

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool isSpaceByte(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xA0; }

}  // namespace

std::string getCurrentVersion() { return "v" + std::string(programVersion); }

std::string withoutWhiteSpace(std::string_view text) {
    std::string kept;
    for (std::size_t i = 0; i < text.size();) {
        // Whole sequences are tried before single bytes: for C2 A0 the byte test alone would drop
        // A0 and leave a stray C2 in the name.
        if (std::size_t length = utf8SpaceLength(text.substr(i))) {
            i += length;
        } else {
            if (!isSpaceByte(static_cast<unsigned char>(text[i]))) kept += text[i];
            ++i;
        }
    }
    return kept;
}

std::string acceptedVersion(std::string_view text) {
    std::string name = withoutWhiteSpace(text);
    static const Pattern versionName("^v[0-9A-Za-z.-]+$");
    // The limit of 100 counts the leading v, and the anchors make the pattern cover the whole
    // name, so one match means that each character is allowed.
    return name.size() <= 100 && versionName.matchAll(name).size() == 1 ? name : "?";
}

std::string getLatestVersion(const Downloader& download) {
    return acceptedVersion(download(resolveAddress({latestVersionSetting, ""})).body);
}

}  // namespace qg
