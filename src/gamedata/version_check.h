#pragma once
// The running program's version name and the latest published one, for the
// scripts' version functions.
#include <string>
#include <string_view>

#include "gamedata/data_download.h"

namespace qg {

inline constexpr std::string_view latestVersionSetting = "QUILLGATE_LATEST_VERSION";

// "v" followed by the program's version tag.
std::string getCurrentVersion();

// The latest version's name from the text that one download gives, all white
// space removed: "v" and one or more of A-Z a-z 0-9 . - within 100
// characters; otherwise "?", whatever the answer's status. An unset address
// setting and a failed download are Failures.
std::string getLatestVersion(const Downloader& download = [](const Uri& uri) { return downloadOnce(uri); });

// The text with every white-space character removed, wherever it stands: the
// ASCII ones, the no-break space, and the Unicode space characters written in UTF-8.
std::string withoutWhiteSpace(std::string_view text);

// The accepted version name in a downloaded text, or "?".
std::string acceptedVersion(std::string_view text);

}  // namespace qg
