#pragma once
// Small game data files of our own writing, in the published files' forms, so
// that a data-file update can run without the network: the eight files of the
// data mirror and the latest-version text.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/stand_in_game.h"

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

// Serves the files on the stand-in, each twice: in the mirror folder
// "/data-mirror/" and at its publisher's address; and the latest-version text.
void serveStandInDataFiles(StandInGame& game);

// The address settings (name, value) that point the program at the files that
// a stand-in at that address ("http://127.0.0.1:<port>/") serves.
std::vector<std::pair<std::string, std::string>> standInDataSettings(const std::string& address);

// The path of a file's publisher's copy on the stand-in.
std::string standInSourcePath(std::string_view name);

}  // namespace qg::test
