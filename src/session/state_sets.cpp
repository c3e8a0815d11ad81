/*
 * Keeps the request's state as copy-on-write maps and gives access to them by set name. Copies
 * point to one node; edit() is the gate through which entries change, and it swaps in a fresh node
 * whenever the old one is shared or printed. The functions on a StateRef first resolve the holder
 * and then the set, so a bad holder or name raises before anything changes.
 */
#include "session/state_sets.h"

#include <algorithm>

#include "base/failure.h"
#include "base/literal.h"

namespace qg {

StateSet::StateSet() : StateSet(StateMap{}) {}

StateSet::StateSet(StateMap entries) : node_(std::make_shared<Node>()) {
    node_->entries = std::move(entries);
}

StateSet::StateSet(std::initializer_list<StateMap::value_type> entries) : StateSet(StateMap(entries)) {}

// The flag sits on the common node, so source and copy both see it. It is never cleared: even a
// sole remaining holder moves to a new node at its next change.
StateSet::StateSet(const StateSet& other) : node_(other.node_) { node_->shared = true; }

StateSet& StateSet::operator=(const StateSet& other) {
    other.node_->shared = true;
    node_ = other.node_;
    return *this;
}

StateMap& StateSet::edit() {
    // A map that was never shared has no other reader; one that was printed
    // moves to a fresh node, so that the printed text never outlives its entries.
    if (node_->shared || !node_->printed.empty()) {
        auto fresh = std::make_shared<Node>();
        // A shared node must keep its entries for the other holders, so they are copied; an
        // unshared one, here only because it was printed, can give them up.
        fresh->entries = node_->shared ? node_->entries : std::move(node_->entries);
        node_ = std::move(fresh);
    }
    return node_->entries;
}

const std::string& StateSet::at(std::string_view name) const {
    auto it = find(name);
    if (it == end()) throw Failure("no state entry " + std::string(name));
    return it->second;
}

void StateSet::erase(std::string_view name) {
    // Looking first keeps a missing name from making edit() copy a shared map.
    if (contains(name)) edit().erase(std::string(name));
}

const std::string& StateSet::printedText() const {
    // Several threads may ask for the text of one shared map at once; call_once lets one print
    // while the others wait. The flag is never reset, which is why edit() has to leave a printed
    // node.
    std::call_once(node_->printing, [&] { node_->printed = printed(node_->entries); });
    return node_->printed;
}

void printLiteral(std::string& out, const StateSet& set) { out += set.printedText(); }

namespace {

StateSets& loadedSets(const StateRef& ref) {
    if (!ref || !*ref) throw Failure("state is not loaded");
    return **ref;
}

StateSet& setNamed(StateSets& sets, std::string_view name) {
    if (name == "request") return sets.request;
    if (name == "session") return sets.session;
    if (name == "character") return sets.character;
    if (name == "ascension") return sets.ascension;
    if (name == "day") return sets.day;
    throw Failure("unknown state set: " + std::string(name));
}

}  // namespace

std::optional<std::string> getStateValue(const StateRef& ref, std::string_view set, std::string_view name) {
    const StateSet& entries = setNamed(loadedSets(ref), set);
    auto it = entries.find(name);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

void setStateValue(const StateRef& ref, std::string_view set, std::string_view name, std::string value) {
    StateSet& entries = setNamed(loadedSets(ref), set);
    auto it = entries.find(name);
    if (it != entries.end() && it->second == value) return;  // unchanged: the map stays shared
    entries.insert_or_assign(std::string(name), std::move(value));
}

void unsetStateValue(const StateRef& ref, std::string_view set, std::string_view name) {
    StateSet& entries = setNamed(loadedSets(ref), set);
    entries.erase(name);
}

void resetFightState(const StateRef& ref) {
    StateSet& day = loadedSets(ref).day;
    auto isFight = [](const auto& entry) { return entry.first.starts_with("fight."); };
    // Testing first leaves a day set without fights untouched, so it stays shared and keeps its
    // printed text.
    if (std::any_of(day.begin(), day.end(), isFight)) std::erase_if(day.edit(), isFight);
}

}  // namespace qg
