#pragma once
// A detailed log: one file per character and ascension, "<character>-<ascension
// number>-detailed.txt" in the "detailed log" folder, holding one entry per page
// load. An entry is one line, the printed literal form of a list of (key, value)
// text pairs, ended by a single line feed.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qg {

using LogEntry = std::vector<std::pair<std::string, std::string>>;

// The file name of the detailed log of that character and ascension, both as stored.
std::string detailedLogName(std::string_view character, std::string_view ascension);

// The entry that the whole line reads as; nothing when it does not read.
std::optional<LogEntry> readLogEntryLine(std::string_view line);

// Appends the entry and its line feed to the file in one write. A log whose last
// line was torn (it lacks its line feed, as a kill mid-write leaves it) is mended
// first, so that the new entry stands on a line of its own: a last line that
// reads as an entry gets its line feed (in place of a final CR, as a log
// written with CR LF and torn between the two ends), any other is cut off. Fails (Failure)
// when the file cannot be read, mended or written.
void appendDetailedLogEntry(const std::string& path, std::string_view entry);

}  // namespace qg
