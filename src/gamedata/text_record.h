#pragma once
// The shape of most cache values: a record is a list of (key, value) texts.
#include <string>
#include <utility>
#include <vector>

namespace qg {

using TextRecord = std::vector<std::pair<std::string, std::string>>;

}  // namespace qg
