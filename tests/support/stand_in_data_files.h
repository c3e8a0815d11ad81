#pragma once
// Small game data files of our own writing, in the published files' forms, so
// that a data-file update can run without the network: the eight files of the
// data mirror and the latest-version text.
#include <string_view>
#include <vector>

namespace qg::test {

struct StandInDataFile {
    std::string_view name;  // the published file name
    std::string_view text;
};

// itemdescs.txt, fullness.txt, spleenhit.txt, concoctions.txt, KoLmafia.java,
// 68727.user.js, 67792.user.js and faxbot.xml: each gives a cache file that
// passes the updater's checks.
const std::vector<StandInDataFile>& standInDataFiles();

// The text at the latest-version address.
inline constexpr std::string_view standInLatestVersion = "v2.21b-testing-pellam-3\r\n";

}  // namespace qg::test
