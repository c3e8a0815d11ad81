#pragma once
// The item list of a game session, as the item functions look items up in it.
// It is read from the cache file "items" at the session's first lookup and
// then kept in the session's record (SessionDataType::itemCacheRef) for the
// session's life, so a later update of the file is not seen by that session.
// A text that does not read is kept too: its failure is the session's for
// good (session/item_list.h). Only a file that cannot be opened stores
// nothing, so that the next call reads it again.
#include <cstdint>
#include <memory>
#include <string>

#include "scripting/host_context.h"
#include "session/item_list.h"

namespace qg {

std::shared_ptr<const ItemList> loadItemList(const HostContext& context);

// The record of that "name" (exact text) or that "id", or null when no record
// has it; the lookup's kept failure is raised instead when it could not be built.
const ItemRecord* findItemByName(const ItemList& items, const std::string& name);
const ItemRecord* findItemById(const ItemList& items, std::int32_t id);

}  // namespace qg
