/*
 * Both calls run the same two checks, requireState and then scriptEntry, before they touch the
 * state behind ref.stateRef. scriptEntry turns the script's set name into a real set and entry
 * name, or into nothing, which the callers raise as a UserError.
 */
#include "scripting/state_functions.h"

#include <optional>
#include <utility>

#include "base/failure.h"
#include "base/literal.h"
#include "session/session_id.h"
#include "session/state_sets.h"

namespace qg {
namespace {

struct StateEntry {
    std::string set;
    std::string name;
};

// The state set and entry name that a script's set name stands for.
std::optional<StateEntry> scriptEntry(const std::string& set, const std::string& name, bool writing) {
    // The name "round" in "fight" becomes the entry "fight.round" of the day set, for reading and
    // writing alike, so a script that names "day" and "fight.round" reaches the same entry.
    if (set == "fight") return StateEntry{"day", "fight." + name};
    if (set == "session" || set == "day" || set == "ascension" || (set == "character" && !writing))
        return StateEntry{set, name};
    return std::nullopt;
}

void requireState(const RefType& ref, const char* verb, const std::string& name) {
    if (!canReadState(ref))
        throw UserError(std::string("Error: Trying to ") + verb + " state \"" + name +
                        "\" before state is available.");
}

}  // namespace

std::string getScriptState(const RefType& ref, const std::string& set, const std::string& name) {
    requireState(ref, "get", name);
    auto entry = scriptEntry(set, name, false);
    if (!entry) throw UserError("cannot read stateset " + printed(set));
    return getStateValue(ref.stateRef, entry->set, entry->name).value_or("");
}

void setScriptState(const RefType& ref, const std::string& set, const std::string& name,
                    const std::string& value) {
    requireState(ref, "set", name);
    auto entry = scriptEntry(set, name, true);
    if (!entry) throw UserError("cannot write to stateset " + printed(set));
    // getScriptState gives the empty text for an absent entry, so a script reads the same after
    // this removal as if "" had been stored.
    if (value.empty())
        unsetStateValue(ref.stateRef, entry->set, entry->name);
    else
        setStateValue(ref.stateRef, entry->set, entry->name, value);
}

}  // namespace qg
