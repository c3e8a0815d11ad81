#pragma once
// The state files: each holds one ordered map in the printed literal form and a
// line break, in the "state" folder. Names are bare file names; the folder is
// added here. A file is always replaced whole, so a reader sees one complete map.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/big_int.h"
#include "session/state_sets.h"

namespace qg {

// What one request knows of its state files: for each file it read or wrote,
// the set the file then held and the file's size and time of change. A file
// found unchanged since, for the very set it held, need not be printed, read or
// written again; a file changed or removed meanwhile no longer counts as known.
// It lives with the request. Across requests, the program keeps the sets of the
// few files read or written last with their stamps, so that a request that
// finds a file with the same stamp takes its set without reading it.
class StateFileRecord {
  public:
    struct Stamp {
        std::uintmax_t size = 0;
        std::chrono::nanoseconds changed{0};
        bool operator==(const Stamp&) const = default;
    };

    // The file's stamp now; nothing when it cannot be read.
    static std::optional<Stamp> stampOf(const std::string& path);

    bool holds(const std::string& file, const StateSet& set, const std::optional<Stamp>& now) const;
    void remember(const std::string& file, const StateSet& set, std::optional<Stamp> stamp);

  private:
    struct Known {
        StateSet set;
        Stamp stamp;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Known, std::less<>> files_;
};

// The map the file holds. A file that does not exist yet gives the empty map
// after the console note "State file <name> does not already exist.", and is not
// created. A file that holds anything but one map is a UserError; a UTF-8
// byte-order mark before the map and white space after it, as an editor may
// leave them, are allowed. Any other failure to read passes to the caller.
// With a record, the set read is remembered as the file's.
StateSet readStateFile(std::string_view name, StateFileRecord* record = nullptr);

// Makes the file hold the set: one the record knows to hold it is left alone;
// any other is written, unless it already holds the set's printed bytes, and
// then remembered in the record.
void keepStateFile(const std::string& name, const StateSet& set, StateFileRecord* record);

// Replaces the file in one step: a reader sees the old map or the new one, never
// a mix. A file that already holds exactly these bytes is left as it is.
void writeStateFile(std::string_view name, const StateMap& entries);
// The same with the map's printed text, for a caller that has printed it already.
void writeStateText(std::string_view name, const std::string& text);

// The names of the state files. The parts are inserted unchanged.
std::string sessionStateFileName(std::string_view sessionId);
std::string characterStateFileName(std::string_view character);
std::string ascensionStateFileName(std::string_view character, std::string_view ascension);
std::string dayStateFileName(std::string_view character, std::string_view ascension, std::string_view day);
// One game day of one run: the turns played before the run began and the pane's rollover value.
std::string dayMapFileName(std::string_view character, const BigInt& turnsBeforeRun, const BigInt& rollover);

}  // namespace qg
