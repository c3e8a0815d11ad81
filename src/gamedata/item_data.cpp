/*
 * Joins three downloaded tables into one item list and replaces the cached list only if a known
 * item is found in the result. The item rows set the length and order of the list. The two organ
 * tables become hash lookups by lower-cased name and can only add keys to a record, not add or
 * drop items.
 */
#include "gamedata/item_data.h"

#include <algorithm>
#include <unordered_map>

#include "base/console.h"
#include "base/literal.h"
#include "gamedata/cache_file.h"

namespace qg {
namespace {

// The number of the first row of each name.
using OrganTable = std::unordered_map<std::string, const BigInt*>;

// The table holds pointers into the rows, so the rows must stay alive and unmoved while it is
// used. try_emplace leaves an existing entry alone: of the rows (x, 3) and (x, 5), x keeps 3.
OrganTable organTable(const std::vector<std::pair<std::string, BigInt>>& rows) {
    OrganTable table;
    for (const auto& [name, number] : rows) table.try_emplace(name, &number);
    return table;
}

// A name that is not in the table adds no key, so an absent key stays distinct from a listed
// number of 0.
void addOrgan(ItemRecord& record, const char* key, const OrganTable& table, const std::string& name) {
    if (auto found = table.find(name); found != table.end()) record.emplace_back(key, found->second->str());
}

bool holdsBlueprints(const ItemRecords& items) {
    return std::any_of(items.begin(), items.end(), [](const ItemRecord& record) {
        // The first pair is the name only because joinItemData starts each record with it;
        // changing that order would break this test.
        return record.front().second == "Orcish Frat House blueprints";
    });
}

void reportUnusableItems(const ItemRecords& items) {
    const char* separator = "  ---   ";
    for (const char* line : {separator, "Error parsing item names!", separator}) consoleLine(line);
    consoleLine("  " + std::to_string(items.size()) + " items, data:");
    consoleLine("      " + printed(items));
    for (const char* line : {separator, "Error parsing item names!", separator}) consoleLine(line);
}

}  // namespace

std::optional<std::pair<BigInt, std::string>> parseItemRow(const Row& row) {
    if (row.size() < 4) return std::nullopt;
    auto id = readAsMaybe<BigInt>(row[0]);
    if (!id) return std::nullopt;
    return std::pair{std::move(*id), std::string(row[3])};
}

std::optional<std::pair<std::string, BigInt>> parseOrganRow(const Row& row) {
    if (row.size() < 2) return std::nullopt;
    auto number = readAsMaybe<BigInt>(row[1]);
    if (!number) return std::nullopt;
    // The name is lowered here because joinItemData looks items up by their lowered names.
    return std::pair{lowerCased(row[0]), std::move(*number)};
}

std::string lowerCased(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the second range, so
        // the tests use the unsigned value. Adding 0x20 turns 'A' (0x41) into 'a' (0x61) and 0xC0
        // into 0xE0.
        auto code = static_cast<unsigned char>(c);
        // A-Z and the Latin-1 capitals from À to Þ, the multiplication sign aside.
        if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7))
            c = static_cast<char>(code + 0x20);
    }
    return lower;
}

ItemRecords joinItemData(const std::vector<std::pair<BigInt, std::string>>& items,
                         const std::vector<std::pair<std::string, BigInt>>& fullness,
                         const std::vector<std::pair<std::string, BigInt>>& spleen) {
    OrganTable fullnessTable = organTable(fullness);
    OrganTable spleenTable = organTable(spleen);
    ItemRecords list;
    list.reserve(items.size());
    for (const auto& [id, name] : items) {
        ItemRecord record{{"name", name}, {"id", id.str()}};
        // The lowered form serves only for the lookups; the record keeps the name as the item row
        // spells it.
        std::string key = lowerCased(name);
        addOrgan(record, "fullness", fullnessTable, key);
        addOrgan(record, "spleen", spleenTable, key);
        list.push_back(std::move(record));
    }
    return list;
}

void refreshItemData(const DataFileSettings& settings) {
    auto items = loadKolmafiaDataFile("itemdescs.txt", parseItemRow, settings);
    auto fullness = loadKolmafiaDataFile("fullness.txt", parseOrganRow, settings);
    auto spleen = loadKolmafiaDataFile("spleenhit.txt", parseOrganRow, settings);
    ItemRecords list = joinItemData(items, fullness, spleen);
    // An empty or wrongly cut list fails this test. The return is a normal one, so
    // refreshAllDataFiles goes on to its next step.
    if (!holdsBlueprints(list)) {
        reportUnusableItems(list);
        return;
    }
    writeCacheValue(settings, "items", list);
}

}  // namespace qg
