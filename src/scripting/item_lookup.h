#pragma once
// The item list of a game session, as the item functions look items up in it.
// It is read from the cache file "items" on first use and then kept in the
// session's record (SessionDataType::itemCacheRef) for the session's life, so
// a later update of the file is not seen by that session. A file that cannot
// be read or does not hold a list of item records stores nothing, and the
// next call reads it again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "scripting/host_context.h"
#include "session/item_list.h"

namespace qg {

std::shared_ptr<const ItemList> loadItemList(const HostContext& context);

// Of the records with that "name" (exact text), the last in the list. Every
// record must have a "name": one without fails every lookup by name, as one
// without a readable "id" fails every lookup by id.
const ItemRecord* findItemByName(const ItemList& items, const std::string& name);
// Ids compare by their low 32 bits, as the game's ids are 32-bit.
const ItemRecord* findItemById(const ItemList& items, std::int32_t id);

}  // namespace qg
