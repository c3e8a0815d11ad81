/*
 * Turns the option table of a downloaded user script into text records and stores them in the
 * cache. parseChoiceSpoilers narrows the script to one section and matches it line by line, and
 * choiceRecord makes a record of a match or drops it.
 */
#include "gamedata/choice_spoilers.h"

#include <optional>
#include <string>

#include "base/failure.h"
#include "base/literal.h"
#include "base/pattern.h"
#include "gamedata/cache_file.h"

namespace qg {
namespace {

// The choice's name comes first in its list and is not a spoiler; a list that
// does not read, or is empty, gives nothing.
std::optional<TextRecord> choiceRecord(const MatchGroups& match) {
    auto texts = readAsMaybe<std::vector<std::string>>(match[1]);
    if (!texts || texts->empty()) return std::nullopt;
    // The list ["Forest","fight","leave"] gives "fight" and "leave". A list holding only the name
    // still gives a record, with an empty spoiler list.
    std::vector<std::string> spoilers(texts->begin() + 1, texts->end());
    return TextRecord{{"choice number", match[0]}, {"spoilers", printed(spoilers)}};
}

}  // namespace

std::vector<TextRecord> parseChoiceSpoilers(std::string_view script) {
    static const Pattern start("var advOptions");
    static const Pattern end("\\};");
    // The greedy ".*" runs to the last "]," of the line. In 1:["a"],2:["b"], the single match
    // takes ["a"],2:["b"] as its list, which does not read, so the line gives no record.
    static const Pattern choice("([0-9]+):(\\[.*\\]),");
    std::vector<TextRecord> records;
    for (std::string_view line : textSection(splitLines(script), start, end)) {
        std::vector<MatchGroups> matches = choice.matchAll(line);
        if (matches.size() > 1)
            throw Failure("choice spoiler line holds several choices: " + std::string(line));
        if (matches.size() == 1)
            if (auto record = choiceRecord(matches[0])) records.push_back(std::move(*record));
    }
    return records;
}

void refreshChoiceSpoilers(const DataFileSettings& settings) {
    // Download and parsing both come before the write, so a failure in either leaves the former
    // cache file as it was.
    std::string script = load_data_file(choiceSpoilersFile, settings.download);
    writeCacheValue(settings, "choice-spoilers", parseChoiceSpoilers(script));
}

}  // namespace qg
