#pragma once
// The names of the game's semi-rare encounters, taken from KoLmafia.java, as
// the cache file "semirares": a list of texts in file order, duplicates kept.
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/data_sources.h"

namespace qg {

// The name of every line that holds one { "name", SEMIRARE } entry. Two
// entries on one line normally join into one leftmost-longest match, whose
// name runs from the first to the second; a line with matches that cannot
// join is a Failure.
std::vector<std::string> parseSemirares(std::string_view source);

// Downloads KoLmafia.java and writes "semirares" when "All The Rave" is among
// the names; otherwise prints "Error parsing semirares!" and keeps the file.
void refreshSemirares(const DataFileSettings& settings);

}  // namespace qg
