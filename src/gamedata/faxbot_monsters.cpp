/*
 * Turns the downloaded monster XML into records by text matching: lines are gathered into blocks,
 * and each block gives one record through four patterns. The whole text is converted before
 * anything is written, so a Failure in one block leaves the cached list as it was.
 */
#include "gamedata/faxbot_monsters.h"

#include <array>

#include "base/failure.h"
#include "base/pattern.h"
#include "gamedata/cache_file.h"

namespace qg {
namespace {

struct MonsterField {
    const char* key;
    Pattern pattern;
};

// The record's "name" is the element actual_name; the element name is its "description".
const std::array<MonsterField, 4>& monsterFields() {
    // Built on the first call and shared by later ones; the order here is the key order of each
    // record.
    static const std::array<MonsterField, 4> fields{{
        {"name", Pattern("<actual_name>([^<]*)</actual_name>")},
        {"command", Pattern("<command>([^<]*)</command>")},
        {"category", Pattern("<category>([^<]*)</category>")},
        {"description", Pattern("<name>([^<]*)</name>")},
    }};
    return fields;
}

TextRecord monsterRecord(const std::string& block) {
    TextRecord record;
    for (const MonsterField& field : monsterFields()) {
        std::vector<MatchGroups> matches = field.pattern.matchAll(block);
        // No match and several matches are refused alike. An empty element still counts as one
        // match, because [^<]* accepts no characters, and gives an empty value.
        if (matches.size() != 1)
            throw Failure("faxbot monster block holds " + std::to_string(matches.size()) + " matches of " +
                          field.pattern.text() + ": " + block);
        record.emplace_back(field.key, matches[0][0]);
    }
    return record;
}

}  // namespace

std::vector<std::string> splitMonsterBlocks(const std::vector<std::string_view>& lines) {
    std::vector<std::string> blocks;
    std::string block;
    for (std::string_view line : lines) {
        if (line == "<monsterdata>") {
            // An opening line replaces whatever was gathered, so text before the first block, or a
            // block that was never closed, is dropped here.
            block = line;
        } else if (line == "</monsterdata>") {
            block += line;
            blocks.push_back(std::move(block));
            // A moved-from string has an unspecified value, so it is emptied before more lines are
            // appended.
            block.clear();
        } else {
            block += line;
        }
    }
    return blocks;
}

std::vector<TextRecord> parseFaxbotMonsterList(std::string_view text) {
    std::vector<TextRecord> records;
    for (const std::string& block : splitMonsterBlocks(splitLines(text)))
        records.push_back(monsterRecord(block));
    return records;
}

void refreshFaxbotMonsterList(const DataFileSettings& settings) {
    std::string text = load_data_file(faxbotFile, settings.download);
    writeCacheValue(settings, "faxbot-monsterlist", parseFaxbotMonsterList(text));
}

}  // namespace qg
