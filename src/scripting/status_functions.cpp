/*
 * Hands game status, item records and version names to scripts. The functions that take a
 * lua_State do their work inside timed, push their result on the Lua stack and return how many
 * values they pushed; the others return plain text.
 */
#include "scripting/status_functions.h"

#include <cstdint>
#include <vector>

#include "base/json.h"
#include "game/api.h"
#include "gamedata/version_check.h"
#include "logs/text_log.h"
#include "lua/api.h"
#include "scripting/table_conversion.h"
#include "session/session_id.h"

namespace qg {

int getStatusInfo(lua_State* state, const HostContext& context) {
    return timed(context, "get_status_info", [&] {
        pushJsonValue(state, getApiStatusInfo(context.ref));
        return 1;
    });
}

int getInventoryCounts(lua_State* state, const HostContext& context) {
    return timed(context, "get_inventory_counts", [&] {
        std::vector<InventoryCount> counts = getApiInventoryCounts(context.ref);
        lua::createtable(state, 0, 0);
        // An absolute index still names the table while a key and a value lie above it.
        const int table = lua::gettop(state);
        for (const InventoryCount& item : counts) {
            lua::pushinteger(state, static_cast<lua::Integer>(item.itemId));
            lua::pushinteger(state, static_cast<lua::Integer>(item.count));
            // Takes the key and the value off again, so the stack does not grow with the number of
            // items; an id that comes twice keeps its later count.
            lua::settable(state, table);
        }
        return 1;
    });
}

int getApiItemidInfo(lua_State* state, const HostContext& context) {
    return timed(context, "get_api_itemid_info", [&] {
        if (!lua::isnumber(state, 1)) return 0;
        auto id = static_cast<std::int32_t>(lua::tointeger(state, 1));
        JsonDocument item = loadApiItemInfo(id, context.ref);
        pushJsonValue(state, item);
        return 1;
    });
}

std::string canReadStateText(const RefType& ref) { return canReadState(ref) ? "yes" : "no"; }

std::string getCurrentQuillgateVersion() { return getCurrentVersion(); }

std::string getLatestQuillgateVersion(const ScriptSettings& settings) {
    return getLatestVersion(settings.download);
}

}  // namespace qg
