#pragma once
// The pulverize result groups of user script 67792 as the cache file
// "pulverize-groups": one (group name, item ids) pair per name of its
// "var groupNames" line, in order. Read by lines and patterns, not parsed as
// JavaScript.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/big_int.h"
#include "gamedata/data_sources.h"

namespace qg {

using PulverizeGroup = std::pair<std::string, std::vector<BigInt>>;

// The group at position i holds the items whose entry names group index i,
// in entry order; a group named exactly "Worthless" also gets the ids of the
// worthless section. Not exactly one "var groupNames" line, or an entry
// without exactly one item id and index, is a Failure.
std::vector<PulverizeGroup> parsePulverizeGroups(std::string_view script);

// Downloads 67792.user.js and writes "pulverize-groups", even when it is empty.
void refreshPulverizeGroups(const DataFileSettings& settings);

}  // namespace qg
