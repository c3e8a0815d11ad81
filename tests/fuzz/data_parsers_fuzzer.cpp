// The data-file parsers over any downloaded text: each gives its cache value or
// a Failure, and the value's printed form, as written to its cache file, is one
// line of printable ASCII that reads back as the value the scripts' functions
// expect. The first byte chooses the parser; the rest is the file's text (for
// the item data, the three files' texts, separated by form feeds).
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/literal.h"
#include "fuzz/fuzz_checks.h"
#include "gamedata/choice_spoilers.h"
#include "gamedata/data_sources.h"
#include "gamedata/faxbot_monsters.h"
#include "gamedata/item_data.h"
#include "gamedata/pulverize_groups.h"
#include "gamedata/recipes.h"
#include "gamedata/semirares.h"
#include "gamedata/version_check.h"

namespace {

using namespace qg;

template <class T>
void checkCacheValue(const T& value) {
    std::string shown = printed(value);
    fuzz::require(fuzz::isOneAsciiLine(shown), "a cache file is printable ASCII on one line");
    auto again = readAsMaybe<T>(shown);
    fuzz::require(again && *again == value, "a cache file reads back as its value");
}

// The values a row parser gives for the rows of a KoLmafia data file.
template <class Parser>
auto rowValues(std::string_view text, Parser parser) {
    std::vector<typename decltype(parser(Row{}))::value_type> values;
    for (const Row& row : kolmafiaRows(text))
        if (auto value = parser(row)) values.push_back(std::move(*value));
    return values;
}

// itemdescs.txt, fullness.txt and spleenhit.txt.
void itemData(std::string_view text) {
    std::array<std::string_view, 3> files;
    for (std::string_view& file : files) {
        std::size_t end = text.find('\f');
        file = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    ItemRecords items = joinItemData(rowValues(files[0], parseItemRow), rowValues(files[1], parseOrganRow),
                                     rowValues(files[2], parseOrganRow));
    for (const ItemRecord& record : items)
        fuzz::require(record.size() >= 2 && record[0].first == "name" && record[1].first == "id",
                      "an item record begins with its name and id");
    checkCacheValue(items);
}

void recipes(std::string_view text) { checkCacheValue(rowValues(text, parseConcoctionRow)); }

void semirares(std::string_view text) { checkCacheValue(parseSemirares(text)); }

void choiceSpoilers(std::string_view text) {
    std::vector<TextRecord> records = parseChoiceSpoilers(text);
    checkCacheValue(records);
    for (const TextRecord& record : records)
        fuzz::require(record.size() == 2 && readAsMaybe<std::vector<std::string>>(record[1].second),
                      "a choice's spoilers read as a list of texts");
}

void pulverizeGroups(std::string_view text) { checkCacheValue(parsePulverizeGroups(text)); }

void faxbotMonsters(std::string_view text) {
    std::vector<TextRecord> records = parseFaxbotMonsterList(text);
    for (const TextRecord& record : records) fuzz::require(record.size() == 4, "a monster has four fields");
    checkCacheValue(records);
}

void latestVersion(std::string_view text) {
    std::string name = acceptedVersion(text);
    fuzz::require(name == "?" || (name.size() >= 2 && name.size() <= 100 && name[0] == 'v' &&
                                  name.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                         "abcdefghijklmnopqrstuvwxyz.-",
                                                         1) == std::string::npos),
                  "an accepted version is v and up to 99 letters, digits, points and hyphens");
}

using Parser = void (*)(std::string_view);
constexpr std::array<Parser, 7> parsers = {itemData,        recipes,        semirares,    choiceSpoilers,
                                           pulverizeGroups, faxbotMonsters, latestVersion};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    try {
        parsers[data[0] % parsers.size()](fuzz::inputText(data + 1, size - 1));
    } catch (const Failure&) {
        // A file that does not have the form its parser requires.
    }
    return 0;
}
