/*
 * Finds item records by name or by id in two maps that a game session builds once and then shares.
 * loadItemList hands out the session's kept list, or turns the text of the cache file into records
 * and these into the maps; the find functions then search the map that fits the key. A failure to
 * parse the text or to key a record is held in the Fact concerned and comes out when that lookup
 * is asked, not when the list is loaded.
 */
#include "scripting/item_lookup.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "scripting/cache_reading.h"

namespace qg {
namespace {

using Items = std::vector<ItemList::Item>;

// Within a record, the first pair of a key counts.
const std::string* firstValue(const ItemRecord& record, std::string_view key) {
    for (const auto& [k, v] : record)
        if (k == key) return &v;
    return nullptr;
}

Items itemsOf(const std::string& text) {
    Items items;
    // Each record moves into one shared const object, so that both maps can point to it without a
    // second copy.
    for (ItemRecord& record : cacheValueOf<ItemRecords>(text, "items", "a list of item records"))
        items.push_back(std::make_shared<const ItemRecord>(std::move(record)));
    return items;
}

// Each record under its key; of records that share a key, the last in the file.
template <class Key, class KeyOf>
std::map<Key, ItemList::Item> lookupOf(const Items& items, KeyOf&& keyOf) {
    std::map<Key, ItemList::Item> lookup;
    for (const ItemList::Item& item : items) lookup.insert_or_assign(keyOf(*item), item);
    return lookup;
}

std::string nameOf(const ItemRecord& record) {
    const std::string* name = firstValue(record, "name");
    if (!name) throw Failure("an item record of the data file items has no \"name\"");
    return *name;
}

// A missing id and one that readInt32 does not accept end in the same failure, and one such record
// fails the whole lookup by id. The lookup by name is built apart from it.
std::int32_t idOf(const ItemRecord& record) {
    const std::string* id = firstValue(record, "id");
    std::optional<std::int32_t> number = id ? readInt32(*id) : std::nullopt;
    if (!number) throw Failure("an item record of the data file items has no whole-number \"id\"");
    return *number;
}

// The lambdas refer to the parameter and to the local items, so they must have run before this
// returns. When the text does not parse, items.get() raises that failure inside both, and each
// lookup keeps it.
ItemList itemListOf(const std::string& text) {
    auto items = Fact<Items>::from([&] { return itemsOf(text); });
    return {
        Fact<std::map<std::string, ItemList::Item>>::from(
            [&] { return lookupOf<std::string>(items.get(), nameOf); }),
        Fact<std::map<std::int32_t, ItemList::Item>>::from(
            [&] { return lookupOf<std::int32_t>(items.get(), idOf); }),
    };
}

template <class Key>
const ItemRecord* find(const Fact<std::map<Key, ItemList::Item>>& lookup, const Key& key) {
    const auto& map = lookup.get();
    auto found = map.find(key);
    // The pointer leads into the list's own record, so a caller must hold the list for as long as
    // it uses the result.
    return found == map.end() ? nullptr : found->second.get();
}

}  // namespace

std::shared_ptr<const ItemList> loadItemList(const HostContext& context) {
    // A record outside any game session has no box, and keeps nothing.
    const auto& cache = context.ref.sessionData.itemCacheRef;
    if (cache) {
        if (auto kept = cache->get()) return *kept;
    }
    auto items = std::make_shared<const ItemList>(itemListOf(readCacheText(context.settings, "items")));
    if (cache) cache->set(items);
    return items;
}

const ItemRecord* findItemByName(const ItemList& items, const std::string& name) {
    return find(items.byName, name);
}

const ItemRecord* findItemById(const ItemList& items, std::int32_t id) { return find(items.byId, id); }

}  // namespace qg
