#pragma once
// What scripts learn about the game and the program: the game's API status of
// the request (through RefType::getApiStatus: in a page request the status of
// the session's latest page fetch, loaded once; in a chat request a new load on
// every call), one item's API record, whether the request's state is loaded,
// and the running and latest versions. The raw functions time their work into
// the script log under their Lua names.
#include <string>

#include "scripting/host_context.h"

namespace qg {

// get_status_info() -> the status's "status" member as a Lua value.
int getStatusInfo(lua_State* state, const HostContext& context);
// get_inventory_counts() -> { [item id] = count, ... } from the status's "inventory".
int getInventoryCounts(lua_State* state, const HostContext& context);
// get_api_itemid_info(id) -> the game's record of the item, asked anew; no
// result, and nothing asked, for an argument that is not a number.
int getApiItemidInfo(lua_State* state, const HostContext& context);

// can_read_state() -> "yes" or "no".
std::string canReadStateText(const RefType& ref);
// get_current_quillgate_version() -> "v" and the version tag.
std::string getCurrentQuillgateVersion();
// get_latest_quillgate_version() -> the published name, or "?"; downloads anew.
std::string getLatestQuillgateVersion(const ScriptSettings& settings);

}  // namespace qg
