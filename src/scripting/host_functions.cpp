/*
 * Decides which host functions a script's Lua state gets and binds them as globals. A table gives
 * each Lua name the set of script kinds that may use it and either a raw body or a pusher for a
 * typed function. registerHostFunctions walks that table twice, first for the entries open to
 * every kind, then for those of the script's own kind. Raw bodies are wrapped so that an exception
 * comes back as an error text on the Lua stack, while typed entries push their own function and
 * are then named.
 */
#include "scripting/host_functions.h"

#include <array>

#include "base/console.h"
#include "base/failure.h"
#include "logs/text_log.h"
#include "lua/api.h"
#include "lua/host_function.h"
#include "scripting/cached_data_functions.h"
#include "scripting/chat_functions.h"
#include "scripting/masked_text.h"
#include "scripting/page_functions.h"
#include "scripting/state_functions.h"
#include "scripting/status_functions.h"
#include "scripting/table_conversion.h"

namespace qg {
namespace {

using KindSet = unsigned;

// Each kind is one bit at the position of its enumerator's value, so value 2 gives 4. Sets are
// joined with | and tested with &.
constexpr KindSet kindBit(ScriptKind kind) { return 1u << static_cast<unsigned>(kind); }

// Also the mark of a common function: registerEntries compares an entry's set with this one for
// equality.
constexpr KindSet allKinds = kindBit(ScriptKind::process) | kindBit(ScriptKind::printer) |
                             kindBit(ScriptKind::whenever) | kindBit(ScriptKind::automate) |
                             kindBit(ScriptKind::intercept);
constexpr KindSet pageKinds =
    kindBit(ScriptKind::process) | kindBit(ScriptKind::automate) | kindBit(ScriptKind::intercept);
constexpr KindSet fetchingKinds = kindBit(ScriptKind::automate) | kindBit(ScriptKind::intercept);
// Printer scripts can read state but not change it: get_state uses this set, set_state the
// narrower pageKinds.
constexpr KindSet readingKinds = pageKinds | kindBit(ScriptKind::printer);
constexpr KindSet fightKinds = kindBit(ScriptKind::process) | kindBit(ScriptKind::printer);
constexpr KindSet chatKind = kindBit(ScriptKind::whenever);

// Pushes a typed host function bound to the context.
using TypedPusher = void (*)(lua_State* state, const HostContext& context);

// Exactly one of raw and typed is set. registerEntries looks at raw first and otherwise calls
// typed without a check, so an entry with neither would call a null pointer.
struct HostFunctionEntry {
    std::string_view name;
    KindSet kinds;
    HostBody raw;       // a raw function, wrapped by registerHostFunction
    TypedPusher typed;  // or a typed one
};

// Leaves the function on top of the stack, where registerEntries expects it when it sets the
// global.
template <class F>
void typed(lua_State* state, F function) {
    lua::pushtypedfunction(state, std::move(function));
}

// In registration order: first every kind's, then the kinds' own.
const std::array<HostFunctionEntry, 23> hostFunctions{{
    {"make_href", allKinds, makeHref, nullptr},
    {"get_semirare_encounters", allKinds, getSemirareEncounters, nullptr},
    {"get_inventory_counts", allKinds, getInventoryCounts, nullptr},
    {"get_status_info", allKinds, getStatusInfo, nullptr},
    {"get_item_data_by_id", allKinds, getItemDataById, nullptr},
    {"get_item_data_by_name", allKinds, getItemDataByName, nullptr},
    {"get_fallback_choicespoilers", allKinds, getFallbackChoicespoilers, nullptr},
    {"get_pulverize_groups", allKinds, getPulverizeGroups, nullptr},
    {"get_faxbot_monsterlist", allKinds, getFaxbotMonsterlist, nullptr},
    {"get_current_quillgate_version", allKinds, nullptr,
     [](lua_State* state, const HostContext&) { typed(state, [] { return getCurrentQuillgateVersion(); }); }},
    {"get_latest_quillgate_version", allKinds, nullptr,
     [](lua_State* state, const HostContext& c) {
         // Capturing the reference parameter c by reference binds the HostContext itself, not this
         // pusher's parameter, so the closure stays usable after the pusher returns, for as long
         // as the context lives.
         typed(state, [&c] { return getLatestQuillgateVersion(c.settings); });
     }},
    {"can_read_state", allKinds, nullptr,
     [](lua_State* state, const HostContext& c) { typed(state, [&c] { return canReadStateText(c.ref); }); }},
    {"parse_table_string", allKinds, nullptr,
     [](lua_State* state, const HostContext&) {
         typed(state, [](std::string text) { return parseTableString(text); });
     }},
    {"get_recipes", allKinds, nullptr,
     [](lua_State* state, const HostContext& c) { typed(state, [&c] { return getRecipes(c); }); }},
    {"set_state", pageKinds, nullptr,
     [](lua_State* state, const HostContext& c) {
         typed(state, [&c](std::string set, std::string name, std::string value) {
             setScriptState(c.ref, set, name, value);
         });
     }},
    {"get_state", readingKinds, nullptr,
     [](lua_State* state, const HostContext& c) {
         typed(state, [&c](std::string set, std::string name) { return getScriptState(c.ref, set, name); });
     }},
    {"submit_page", fetchingKinds, submitPage, nullptr},
    {"get_api_itemid_info", fetchingKinds, getApiItemidInfo, nullptr},
    {"reset_fight_state", fightKinds, nullptr,
     [](lua_State* state, const HostContext& c) { typed(state, [&c] { resetFightState(c.ref.stateRef); }); }},
    {"get_character_name", chatKind, nullptr,
     [](lua_State* state, const HostContext& c) { typed(state, [&c] { return getCharacterName(c.ref); }); }},
    {"get_player_id", chatKind, nullptr,
     [](lua_State* state, const HostContext& c) {
         typed(state, [&c](std::string player) { return getPlayerId(c.ref, player); });
     }},
    {"set_chat_state", chatKind, nullptr,
     [](lua_State* state, const HostContext& c) {
         typed(state, [&c](std::string name, std::string value) { setChatState(c.ref, name, value); });
     }},
    {"get_chat_state", chatKind, nullptr,
     [](lua_State* state, const HostContext& c) {
         typed(state, [&c](std::string name) { return getChatState(c.ref, name); });
     }},
}};

// The order must follow ScriptKind's values, because scriptKindNamed casts the index found:
// "printer" at index 1 becomes the kind with value 1.
constexpr std::array<std::string_view, 5> kindNames{"process", "printer", "whenever", "automate",
                                                    "intercept"};

void registerEntries(lua_State* state, const HostContext& context, KindSet wanted, bool common) {
    for (const HostFunctionEntry& entry : hostFunctions) {
        // The first test picks the pass, so no entry is registered in both; the second drops
        // entries not meant for the wanted kinds. For a printer script, make_href comes in the
        // common pass and get_state in the second, while submit_page is skipped in both.
        if (((entry.kinds == allKinds) != common) || (entry.kinds & wanted) == 0) continue;
        const std::string name(entry.name);
        if (entry.raw) {
            registerHostFunction(state, context, name, entry.raw);
        } else {
            entry.typed(state, context);
            lua::setglobal(state, name);
        }
    }
}

}  // namespace

// The match is exact, including case; an unknown name gives nothing, not a default kind.
std::optional<ScriptKind> scriptKindNamed(std::string_view name) {
    for (std::size_t i = 0; i < kindNames.size(); ++i)
        if (kindNames[i] == name) return static_cast<ScriptKind>(i);
    return std::nullopt;
}

void registerHostFunction(lua_State* state, const HostContext& context, const std::string& name,
                          HostBody body) {
    // The name and body are copied into the closure, since the caller's string may be gone when
    // the script calls; the context is held by reference.
    lua::pushrawfunction(state, [&context, name, body](lua_State* called) {
        // Declared outside the try so that the text outlives the exception, and the reporting
        // below runs after the handler has ended.
        std::optional<std::string> failure;
        try {
            int results = body(called, context);
            // Reached only when the body succeeds. A body that times itself has already written
            // its own line, so get_pulverize_groups yields that line and then "runluafunction
            // get_pulverize_groups".
            timed(context, "runluafunction " + name);
            return results;
        } catch (const std::exception& e) {
            failure = failureText(e);
        }
        // Masking applies to the console line; the script receives the text as failureText gave
        // it.
        consoleLine("lua error: " + maskSecretsInText(*failure));
        lua::pushstring(called, *failure);
        // A negative value cannot be a result count, which sets a failure, with its text on top of
        // the stack, apart from a success with no results.
        return -1;
    });
    lua::setglobal(state, name);
}

void registerHostFunctions(lua_State* state, const HostContext& context, ScriptKind kind) {
    registerEntries(state, context, allKinds, true);
    registerEntries(state, context, kindBit(kind), false);
}

// Kept out of the table, so registerHostFunctions does not add this global; a caller has to ask
// for it here.
void registerDebugPrint(lua_State* state, const HostContext& context) {
    lua::registertypedfunction(state, "quillgate_debug_print", [&context](std::string text) {
        // The text is masked before it becomes the label, so the log line carries the masked form.
        timed(context, "quillgate_debug_print: " + maskSecretsInText(text));
    });
}

}  // namespace qg
