#pragma once
// The log viewer's pages behind "/custom-logs": without a chosen log, a table of
// every detailed log in the "detailed log" folder, one row per character with a
// link per ascension; with a chosen log, its turn summary as preformatted text.
// Logs are read plain or bzip2-compressed, piece by piece, CR LF read as LF.
//
// What the pages show comes from file names, requested URLs and form values, so
// "<" and ">" are escaped in summary lines and names ("&" is left in summary
// lines, whose place names carry the game's entities), and names are
// percent-encoded inside the links.
#include <optional>
#include <string>
#include <string_view>

#include "base/big_int.h"

namespace qg {

// A log as listed: its character, its ascension, and whether it is the ".bz2" form.
struct LogFileEntry {
    std::string character;
    BigInt ascension;
    bool compressed = false;
};

// The entry of a name "<character>-<ascension>-detailed.txt" or "...-detailed.txt.bz2";
// nothing for any other name.
std::optional<LogFileEntry> parseLogFileName(std::string_view name);

// The log that a "/custom-logs" request chooses, from its query (with the "?"):
// the one match of "which=([^.]+)", percent-decoded as the links encode it; no
// log when there is not exactly one match, or when the name holds a slash, a
// backslash or a colon, so that the viewer opens only logs of its own folder.
std::optional<std::string> logNameFromQuery(std::string_view query);

// The page text. A chosen log that cannot be read or read back fails (Failure),
// and so does a folder that cannot be listed.
std::string customLogsPage(const std::optional<std::string>& logName);

}  // namespace qg
