#pragma once
// Saving a request's state: each of the four lasting sets (session, character,
// ascension, day) as a state file, written before the call returns, and as rows of
// the character's state database, queued for its writer in one action that
// creates the tables it needs. The request set is never stored.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "session/ref_type.h"

namespace qg {

// The rows of one state save: each state table's name and its entries.
using StateTables = std::vector<std::pair<std::string, StateMap>>;

// What one state save stored: the session set that named its files and tables,
// each file's name with the printed text it was given, and the tables' rows.
struct StateSave {
    StateMap namingSession;
    std::vector<std::pair<std::string, std::string>> files;
    StateTables tables;
};

// A request's last state save. A save that finds the state as the last one
// stored it need neither print it again nor copy it for its rows; it still
// makes each file hold its text, and stores the rows again.
class LastStateSave {
  public:
    std::shared_ptr<const StateSave> get() const {
        std::lock_guard lock(mutex_);
        return save_;
    }
    void set(std::shared_ptr<const StateSave> save) {
        std::lock_guard lock(mutex_);
        save_ = std::move(save);
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const StateSave> save_;
};

// Does nothing without a session cookie or a loaded state. The session file is
// written first; the session set must then name the character, and hold a whole
// ascension number and day, for the files that need them, else the save fails at
// that file and queues no rows. A set whose session was cleared during the
// request stores its session set as empty.
void saveState(const RefType& ref);

// Empties the session's state file, so that the next load of the session starts
// from an empty session set, and marks a loaded state so that the rest of this
// request's saves keep it empty. Fails without a session cookie.
void clearSessionStateFile(const RefType& ref);

}  // namespace qg
