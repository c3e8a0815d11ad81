#pragma once
// The fax-bot's monster list (faxbot.xml) as the cache file
// "faxbot-monsterlist": one record per monster, with the keys "name",
// "command", "category" and "description" in that order. The XML is read by
// whole lines and patterns, not parsed.
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/data_sources.h"
#include "gamedata/text_record.h"

namespace qg {

// The monster blocks: each runs from a line that is exactly "<monsterdata>"
// (or from the end of the previous block) to a line that is exactly
// "</monsterdata>", its lines joined with nothing between them. Lines after
// the last block are dropped.
std::vector<std::string> splitMonsterBlocks(const std::vector<std::string_view>& lines);

// One record per block. Each of the four elements must occur exactly once in
// its block; otherwise a Failure.
std::vector<TextRecord> parseFaxbotMonsterList(std::string_view text);

// Downloads faxbot.xml and writes "faxbot-monsterlist".
void refreshFaxbotMonsterList(const DataFileSettings& settings);

}  // namespace qg
