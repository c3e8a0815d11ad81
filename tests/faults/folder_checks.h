#pragma once
// What a data folder holds after a fault, read as the program's next start
// will read it: state files, databases, detailed logs and their bzip2 copies.
#include <optional>
#include <string>
#include <vector>

#include "session/state_sets.h"

namespace qg::test {

// The whole file read at once (nothing when it cannot be read): fast enough
// for reading every log again after every one of many kills.
std::string wholeFile(const std::string& path);

// Each ".state" file of the folder's "state" folder that the program cannot
// read, with the failure it gives.
std::vector<std::string> unreadableStateFiles(const std::string& dataFolder);

// The map of one state file, as the program reads it.
StateMap stateFile(const std::string& dataFolder, const std::string& name);

// Each ".sqlite3" file under the folder whose integrity check does not say
// "ok", with what it said instead.
std::vector<std::string> damagedDatabases(const std::string& dataFolder);

// The single value of a query on the database file.
std::string queryValue(const std::string& databasePath, const std::string& sql);

// The bytes a whole bzip2 stream stands for; nothing for anything else.
std::optional<std::string> bunzip(const std::string& compressed);

// A detailed log as lines: the entries ended by their line feed, each of which
// must read, and a last line without one, which a kill may have torn.
struct LogLines {
    std::vector<std::string> ended;
    std::optional<std::string> unended;
};
LogLines logLines(const std::string& bytes);

}  // namespace qg::test
