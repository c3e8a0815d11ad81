#pragma once
// The item records of the data file "items", and the item list that a game
// session keeps of them for the scripts' item functions.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/fact.h"

namespace qg {

// One item: (key, value) pairs in file order: "name", "id", then "fullness"
// and "spleen" where known.
using ItemRecord = std::vector<std::pair<std::string, std::string>>;
// What the file holds: one printed list of records.
using ItemRecords = std::vector<ItemRecord>;

// The session's item list: two ordered maps built once from the file's
// records, each to the last record of its key. A lookup that could not be
// built (the text is no list of records, or a record lacks its key) holds
// that failure instead, and raises it at every use for the session's life;
// the other lookup is not affected. Immutable once built.
struct ItemList {
    using Item = std::shared_ptr<const ItemRecord>;
    Fact<std::map<std::string, Item>> byName;  // "name", exact text
    Fact<std::map<std::int32_t, Item>> byId;   // "id", its low 32 bits
};

}  // namespace qg
