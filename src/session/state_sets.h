#pragma once
// The state of one page request: five maps from name to value text. Set and
// entry names are compared exactly, case included.
#include <atomic>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qg {

// Keys in ascending byte order, as the printed form lists them.
using StateMap = std::map<std::string, std::string, std::less<>>;

// One state set with the manners of a value. Copies share one map, which is
// never changed while it is shared: a change first takes a copy of its own, so
// that a snapshot of a request's state (for its page-load log, for the rows of
// a save) costs no copy of its entries and may be read on any thread. The
// printed form of a shared map is made once, by whoever asks first.
class StateSet {
  public:
    using const_iterator = StateMap::const_iterator;

    StateSet();
    StateSet(StateMap entries);  // NOLINT(google-explicit-constructor): a set is its map
    StateSet(std::initializer_list<StateMap::value_type> entries);
    // A copy marks the map as shared for good: from then on a change copies it,
    // so that a map another thread may read is never changed in place.
    StateSet(const StateSet& other);
    StateSet& operator=(const StateSet& other);
    StateSet(StateSet&&) noexcept = default;
    StateSet& operator=(StateSet&&) noexcept = default;
    ~StateSet() = default;

    const StateMap& entries() const { return node_->entries; }
    const_iterator begin() const { return entries().begin(); }
    const_iterator end() const { return entries().end(); }
    const_iterator find(std::string_view name) const { return entries().find(name); }
    bool contains(std::string_view name) const { return entries().contains(name); }
    std::size_t size() const { return entries().size(); }
    bool empty() const { return entries().empty(); }
    const std::string& at(std::string_view name) const;

    // The map to change; copied first while another holds it.
    StateMap& edit();
    std::string& operator[](const std::string& name) { return edit()[name]; }
    void insert_or_assign(std::string name, std::string value) {
        edit().insert_or_assign(std::move(name), std::move(value));
    }
    void erase(std::string_view name);

    // Whether both hold the very same map, so certainly the same entries.
    bool shares(const StateSet& other) const { return node_ == other.node_; }
    bool operator==(const StateSet& other) const { return shares(other) || entries() == other.entries(); }
    bool operator==(const StateMap& other) const { return entries() == other; }

    // The entries in the printed literal form, "fromList [...]".
    const std::string& printedText() const;

  private:
    struct Node {
        StateMap entries;
        std::atomic<bool> shared{false};
        mutable std::once_flag printing;
        mutable std::string printed;
    };
    std::shared_ptr<Node> node_;
};

// The printed form of a set is its map's; printed once for all its holders.
void printLiteral(std::string& out, const StateSet& set);

struct StateSets {
    StateSet request;
    StateSet session;
    StateSet character;
    StateSet ascension;
    StateSet day;
    // Set when the session's state file was emptied during this request (a new
    // run begins): the request's saves then store an empty session set, so that
    // the next load identifies the character afresh. Never stored itself.
    bool sessionCleared = false;
    bool operator==(const StateSets&) const = default;
};

// The request's state holder: no state until the load has filled it. It belongs
// to one request's thread; threads started for the request get copies, which
// share the sets' maps.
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
