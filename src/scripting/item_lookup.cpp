#include "scripting/item_lookup.h"

#include <string_view>

#include "base/failure.h"
#include "scripting/cache_reading.h"

namespace qg {
namespace {

const std::string* firstValue(const ItemRecord& record, std::string_view key) {
    for (const auto& [k, v] : record)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace

std::shared_ptr<const ItemList> loadItemList(const HostContext& context) {
    const auto& cache = context.ref.sessionData.itemCacheRef;
    if (cache) {
        if (auto kept = cache->get()) return *kept;
    }
    auto items = std::make_shared<const ItemList>(
        readCacheValue<ItemList>(context.settings, "items", "a list of item records"));
    if (cache) cache->set(items);
    return items;
}

const ItemRecord* findItemByName(const ItemList& items, const std::string& name) {
    const ItemRecord* found = nullptr;
    for (const ItemRecord& record : items) {
        const std::string* recordName = firstValue(record, "name");
        if (!recordName) throw Failure("an item record of the data file items has no \"name\"");
        if (*recordName == name) found = &record;
    }
    return found;
}

const ItemRecord* findItemById(const ItemList& items, std::int32_t id) {
    const ItemRecord* found = nullptr;
    for (const ItemRecord& record : items) {
        const std::string* recordId = firstValue(record, "id");
        std::optional<std::int32_t> number = recordId ? readInt32(*recordId) : std::nullopt;
        if (!number) throw Failure("an item record of the data file items has no whole-number \"id\"");
        if (*number == id) found = &record;
    }
    return found;
}

}  // namespace qg
