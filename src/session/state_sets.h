#pragma once
// The state of one page request: five maps from name to value text. Set and
// entry names are compared exactly, case included.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// Each fails (Failure) on a holder without state or an unknown set name, and
// then leaves the holder as it was.
std::optional<std::string> getStateValue(const StateRef& ref, std::string_view set, std::string_view name);
void setStateValue(const StateRef& ref, std::string_view set, std::string_view name, std::string value);
void unsetStateValue(const StateRef& ref, std::string_view set, std::string_view name);
// Removes every day-set entry whose name begins with "fight.".
void resetFightState(const StateRef& ref);

}  // namespace qg
