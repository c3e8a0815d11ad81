#include "scripting/status_functions.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/failure.h"
#include "base/json.h"
#include "base/literal.h"
#include "game/api.h"
#include "gamedata/version_check.h"
#include "logs/text_log.h"
#include "lua/inspect.h"
#include "lua/push.h"
#include "lua/stack.h"
#include "lua/tables.h"
#include "scripting/table_conversion.h"
#include "session/session_id.h"

namespace qg {
namespace {

// The status text as a document. The members are read in place, never copied:
// a copy would recurse as deep as the game's JSON nests.
JsonDocument statusDocument(const RefType& ref) {
    auto document = parseJson(ref.getApiStatus(ref));
    if (!document || !document->IsObject()) throw Failure("the API status is not a JSON object");
    return std::move(*document);
}

const JsonValue& statusMember(const JsonDocument& status, const char* name) {
    const JsonValue* value = jsonMember(status, name);
    if (!value) throw Failure(std::string("the API status has no \"") + name + "\"");
    return *value;
}

std::string textOf(const JsonValue& value) { return {value.GetString(), value.GetStringLength()}; }

// A count given as a JSON number (rounded to a whole one, halfway to even) or
// as a string that reads as a whole number.
std::int64_t countOf(std::int64_t item, const JsonValue& value) {
    if (value.IsInt64()) return value.GetInt64();
    if (value.IsNumber()) {
        double rounded = std::nearbyint(value.GetDouble());
        if (!(rounded >= -0x1p63 && rounded < 0x1p63)) throw Failure("the API number is out of range");
        return static_cast<std::int64_t>(rounded);
    }
    if (value.IsString()) return read_e<std::int64_t>(textOf(value));
    throw Failure("the API's inventory count of item " + std::to_string(item) +
                  " is neither a number nor a string");
}

}  // namespace

int getStatusInfo(lua_State* state, const HostContext& context) {
    return lua_log_line(
        context.ref, "get_status_info",
        [&] {
            JsonDocument status = statusDocument(context.ref);
            pushJsonValue(state, statusMember(status, "status"));
            return 1;
        },
        context.settings.clock);
}

int getInventoryCounts(lua_State* state, const HostContext& context) {
    return lua_log_line(
        context.ref, "get_inventory_counts",
        [&] {
            JsonDocument status = statusDocument(context.ref);
            const JsonValue& inventory = statusMember(status, "inventory");
            if (!inventory.IsObject()) throw Failure("the API's \"inventory\" is not an object");
            lua::createtable(state, 0, 0);
            const int table = lua::gettop(state);
            for (const auto& member : inventory.GetObject()) {
                std::int64_t item = read_e<std::int64_t>(textOf(member.name));
                std::int64_t count = countOf(item, member.value);
                lua::pushinteger(state, static_cast<lua::Integer>(item));
                lua::pushinteger(state, static_cast<lua::Integer>(count));
                lua::settable(state, table);
            }
            return 1;
        },
        context.settings.clock);
}

int getApiItemidInfo(lua_State* state, const HostContext& context) {
    return lua_log_line(
        context.ref, "get_api_itemid_info",
        [&] {
            if (!lua::isnumber(state, 1)) return 0;
            auto id = static_cast<std::int32_t>(lua::tointeger(state, 1));
            JsonDocument item = loadApiItemInfo(id, context.ref);
            pushJsonValue(state, item);
            return 1;
        },
        context.settings.clock);
}

std::string canReadStateText(const RefType& ref) { return canReadState(ref) ? "yes" : "no"; }

std::string getCurrentQuillgateVersion() { return getCurrentVersion(); }

std::string getLatestQuillgateVersion(const ScriptSettings& settings) {
    return getLatestVersion(settings.download);
}

}  // namespace qg
