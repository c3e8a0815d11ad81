#pragma once
// The scripts' read-only view of the data cache that the data-file updater
// keeps (folder ScriptSettings::cacheFolder). Each call reads its file afresh,
// except the item functions, which share the item list that the game session
// keeps once loaded. A file that cannot be read, or whose whole text is not
// one value of the file's shape, fails the call; nothing is ever downloaded.
// Each function's work is timed into the script log under its Lua name.
#include <string>

#include "scripting/host_context.h"

namespace qg {

// get_recipes() -> the text of "recipes", unparsed.
std::string getRecipes(const HostContext& context);

// get_item_data_by_name(name) and get_item_data_by_id(id) -> the item's record
// as a table of its pairs, or no result for an unusable argument or an item no
// record has.
int getItemDataByName(lua_State* state, const HostContext& context);
int getItemDataById(lua_State* state, const HostContext& context);

// get_faxbot_monsterlist() -> { [1] = record, ... }
int getFaxbotMonsterlist(lua_State* state, const HostContext& context);
// get_pulverize_groups() -> { [1] = { label = text, items = { [id] = true, ... } }, ... }
int getPulverizeGroups(lua_State* state, const HostContext& context);
// get_fallback_choicespoilers() -> { [choice number] = { [1] = spoiler, ... }, ... }
int getFallbackChoicespoilers(lua_State* state, const HostContext& context);
// get_semirare_encounters() -> { [1] = name, ... }
int getSemirareEncounters(lua_State* state, const HostContext& context);

}  // namespace qg
