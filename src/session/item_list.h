#pragma once
// The parsed items data file, as the scripts' item functions look items up in it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qg {

// One item: (key, value) pairs in file order: "name", "id", then "fullness"
// and "spleen" where known.
using ItemRecord = std::vector<std::pair<std::string, std::string>>;
using ItemList = std::vector<ItemRecord>;

}  // namespace qg
