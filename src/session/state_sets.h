#pragma once
// The state of one page request: five maps from name to value text. Set and
// entry names are compared exactly, case included.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qg {

// Keys in ascending byte order, as the printed form lists them.
using StateMap = std::map<std::string, std::string, std::less<>>;

struct StateSets {
    StateMap request;
    StateMap session;
    StateMap character;
    StateMap ascension;
    StateMap day;
    // Set when the session's state file was emptied during this request (a new
    // run begins): the request's saves then store an empty session set, so that
    // the next load identifies the character afresh. Never stored itself.
    bool sessionCleared = false;
    bool operator==(const StateSets&) const = default;
};

// The request's state holder: no state until the load has filled it. It belongs
// to one request's thread; threads started for the request get copies.
using StateHolder = std::optional<StateSets>;
using StateRef = std::shared_ptr<StateHolder>;

// The rows of one state save: each state table's name and its entries.
using StateTables = std::vector<std::pair<std::string, StateMap>>;

// What one request has read from, or written to, each of its state files (as
// the printed text without its line break), and the tables of its last save.
// Only requests read and write their state files and tables, one request at a
// time, so between the request's own reads and writes the files hold what is
// recorded here: a save can tell that a file already holds its new text
// without reading the file again, and a save that finds the state as the last
// one stored it needs neither to print it nor to copy it again.
class StateRecord {
  public:
    bool holds(std::string_view fileName, std::string_view text) const {
        std::lock_guard lock(mutex_);
        auto it = texts_.find(fileName);
        return it != texts_.end() && it->second == text;
    }
    void record(std::string_view fileName, std::string text) {
        std::lock_guard lock(mutex_);
        texts_.insert_or_assign(std::string(fileName), std::move(text));
    }

    std::shared_ptr<const StateTables> lastSave() const {
        std::lock_guard lock(mutex_);
        return lastSave_;
    }
    void recordSave(std::shared_ptr<const StateTables> tables) {
        std::lock_guard lock(mutex_);
        lastSave_ = std::move(tables);
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> texts_;
    std::shared_ptr<const StateTables> lastSave_;
};

// Each fails (Failure) on a holder without state or an unknown set name, and
// then leaves the holder as it was.
std::optional<std::string> getStateValue(const StateRef& ref, std::string_view set, std::string_view name);
void setStateValue(const StateRef& ref, std::string_view set, std::string_view name, std::string value);
void unsetStateValue(const StateRef& ref, std::string_view set, std::string_view name);
// Removes every day-set entry whose name begins with "fight.".
void resetFightState(const StateRef& ref);

}  // namespace qg
