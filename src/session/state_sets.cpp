#include "session/state_sets.h"

#include "base/failure.h"

namespace qg {
namespace {

StateSets& loadedSets(const StateRef& ref) {
    if (!ref || !*ref) throw Failure("state is not loaded");
    return **ref;
}

StateMap& setNamed(StateSets& sets, std::string_view name) {
    if (name == "request") return sets.request;
    if (name == "session") return sets.session;
    if (name == "character") return sets.character;
    if (name == "ascension") return sets.ascension;
    if (name == "day") return sets.day;
    throw Failure("unknown state set: " + std::string(name));
}

}  // namespace

std::optional<std::string> getStateValue(const StateRef& ref, std::string_view set, std::string_view name) {
    const StateMap& map = setNamed(loadedSets(ref), set);
    auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

void setStateValue(const StateRef& ref, std::string_view set, std::string_view name, std::string value) {
    StateMap& map = setNamed(loadedSets(ref), set);
    map.insert_or_assign(std::string(name), std::move(value));
}

void unsetStateValue(const StateRef& ref, std::string_view set, std::string_view name) {
    StateMap& map = setNamed(loadedSets(ref), set);
    if (auto it = map.find(name); it != map.end()) map.erase(it);
}

void resetFightState(const StateRef& ref) {
    std::erase_if(loadedSets(ref).day, [](const auto& entry) { return entry.first.starts_with("fight."); });
}

}  // namespace qg
