/*
 * Builds named groups of item ids from three parts of one script: the ids marked worthless,
 * entries that tie an item to a group index, and a line of quoted group names. The names drive the
 * result, since the position of each name is the index looked up among the entries. Ids under an
 * index that has no name are therefore dropped, and a name without entries gets an empty list
 * unless it is the worthless group.
 */
#include "gamedata/pulverize_groups.h"

#include <map>

#include "base/failure.h"
#include "base/literal.h"
#include "base/pattern.h"
#include "gamedata/cache_file.h"

namespace qg {
namespace {

// Both sections stop before the first line that holds "});", counted from their start line on; if
// the start line holds it too, the section is empty.
const Pattern& sectionEnd() {
    static const Pattern end("\\}\\);");
    return end;
}

// The section's lines joined with nothing between them, so that digits ending
// one line and beginning the next form one number.
std::string joinedSection(const std::vector<std::string_view>& lines, const Pattern& start) {
    std::string joined;
    for (std::string_view line : textSection(lines, start, sectionEnd())) joined += line;
    return joined;
}

// Digits that can't be read end the whole parse instead of dropping one id from a group.
BigInt wholeNumber(const std::string& digits) {
    auto number = readAsMaybe<BigInt>(digits);
    if (!number) throw Failure("not a whole number: " + digits);
    return *number;
}

std::vector<BigInt> worthlessIds(const std::vector<std::string_view>& lines) {
    static const Pattern start("var worthless");
    static const Pattern worthless("([0-9]+):1");
    std::vector<BigInt> ids;
    for (const MatchGroups& match : worthless.matchAll(joinedSection(lines, start)))
        ids.push_back(wholeNumber(match[0]));
    return ids;
}

// Item ids by group index, each list in entry order.
std::map<BigInt, std::vector<BigInt>> itemsByGroupIndex(const std::vector<std::string_view>& lines) {
    static const Pattern start("var groupList");
    static const Pattern entry("([0-9]+:\\[[0-9,]+\\])");
    static const Pattern itemAndIndex("([0-9]+):\\[([0-9]+)");
    std::map<BigInt, std::vector<BigInt>> items;
    for (const MatchGroups& found : entry.matchAll(joinedSection(lines, start))) {
        // The entry 12:[3,1,0] gives the parts 12 and 3, so item 12 is filed under index 3; the
        // numbers after the first one in the brackets are not used.
        std::vector<MatchGroups> parts = itemAndIndex.matchAll(found[0]);
        // The entry pattern allows a comma right after the bracket, as in 12:[,3], but the second
        // pattern needs a digit there, so such an entry ends up here with no parts.
        if (parts.size() != 1) throw Failure("pulverize group entry without one item and index: " + found[0]);
        items[wholeNumber(parts[0][1])].push_back(wholeNumber(parts[0][0]));
    }
    return items;
}

std::vector<std::string> groupNames(const std::vector<std::string_view>& lines) {
    static const Pattern marker("var groupNames");
    static const Pattern name("\"([^\"]+)\"");
    std::vector<std::string_view> found;
    for (std::string_view line : lines)
        if (containsMatch(marker, line)) found.push_back(line);
    // The names are read from found[0] alone, so they must all stand on the marker's line; unlike
    // the two sections, this line is not joined with those after it.
    if (found.size() != 1)
        throw Failure("pulverize groups script holds " + std::to_string(found.size()) +
                      " lines of var groupNames");
    std::vector<std::string> names;
    for (const MatchGroups& match : name.matchAll(found[0])) names.push_back(match[0]);
    return names;
}

}  // namespace

std::vector<PulverizeGroup> parsePulverizeGroups(std::string_view script) {
    std::vector<std::string_view> lines = splitLines(script);
    std::vector<BigInt> worthless = worthlessIds(lines);
    std::map<BigInt, std::vector<BigInt>> items = itemsByGroupIndex(lines);
    std::vector<PulverizeGroup> groups;
    std::size_t index = 0;
    for (std::string& name : groupNames(lines)) {
        PulverizeGroup group{name, {}};
        // The index advances for each name, whether or not items are found, which keeps names and
        // indexes in step: the first name takes index 0, the second index 1.
        if (auto members = items.find(BigInt(index++)); members != items.end())
            group.second = members->second;
        // These ids go after those from the entries, and an id present in both is kept twice.
        if (group.first == "Worthless")
            group.second.insert(group.second.end(), worthless.begin(), worthless.end());
        groups.push_back(std::move(group));
    }
    return groups;
}

void refreshPulverizeGroups(const DataFileSettings& settings) {
    std::string script = load_data_file(pulverizeGroupsFile, settings.download);
    writeCacheValue(settings, "pulverize-groups", parsePulverizeGroups(script));
}

}  // namespace qg
