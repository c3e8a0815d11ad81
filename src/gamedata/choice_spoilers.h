#pragma once
// The choice-adventure option texts of user script 68727 as the cache file
// "choice-spoilers": records ("choice number", digits), ("spoilers", the
// printed list of the option texts). The script is read by lines and
// patterns, not parsed as JavaScript.
#include <string_view>
#include <vector>

#include "gamedata/data_sources.h"
#include "gamedata/text_record.h"

namespace qg {

// The records of the lines of the "var advOptions" section. A line with two
// or more choices that do not join into one match is a Failure.
std::vector<TextRecord> parseChoiceSpoilers(std::string_view script);

// Downloads 68727.user.js and writes "choice-spoilers", even when it is empty.
void refreshChoiceSpoilers(const DataFileSettings& settings);

}  // namespace qg
