/*
 * Answers script calls from the data cache by parsing a file's text into C++ values and copying
 * those into Lua tables. The work of each function runs inside timed, and the int that the
 * stack-based ones return is the number of results they left on the Lua stack. The list functions
 * parse the whole file before their first push, so a malformed file fails the call with no
 * half-built table behind it.
 */
#include "scripting/cached_data_functions.h"

#include <string_view>
#include <utility>
#include <vector>

#include "base/big_int.h"
#include "gamedata/text_record.h"
#include "logs/text_log.h"
#include "lua/api.h"
#include "lua/stack_value.h"
#include "scripting/cache_reading.h"
#include "scripting/item_lookup.h"
#include "scripting/table_conversion.h"

namespace qg {
namespace {

// The first pair with the key wins when it repeats. The result points into the record, so it is
// valid only while the record lives and is unchanged; null means the key is absent.
const std::string* firstValue(const TextRecord& record, std::string_view key) {
    for (const auto& [k, v] : record)
        if (k == key) return &v;
    return nullptr;
}

// Pushes { [1] = push(entry 1), ... } and gives its one result.
template <class T, class Push>
int pushNumbered(lua_State* state, const std::vector<T>& entries, Push&& push) {
    lua::createtable(state, 0, 0);
    const int table = lua::gettop(state);
    lua::Integer position = 0;
    for (const T& entry : entries) {
        lua::pushinteger(state, ++position);
        // push must leave exactly one value above the position. settable then takes both off, so
        // the table is on top again for the next entry and, at the end, as the one result. An
        // empty list gives an empty table.
        push(entry);
        lua::settable(state, table);
    }
    return 1;
}

int pushItem(lua_State* state, const ItemRecord* record) {
    // A null record counts as zero results, so the script gets no value instead of an empty table.
    if (!record) return 0;
    pushStringPairs(state, *record);
    return 1;
}

using PulverizeGroup = std::pair<std::string, std::vector<BigInt>>;

// Leaves one table on the stack. A group ("dust", [5, 9, 5]) becomes { label = "dust", items = {
// [5] = true, [9] = true } }: ids are keys, so a script tests membership by index, and repeated
// ids fall together.
void pushPulverizeGroup(lua_State* state, const PulverizeGroup& group) {
    lua::createtable(state, 0, 0);
    const int table = lua::gettop(state);
    lua::pushstring(state, "label");
    lua::pushstring(state, group.first);
    lua::settable(state, table);
    lua::pushstring(state, "items");
    lua::createtable(state, 0, 0);
    const int members = lua::gettop(state);
    for (const BigInt& member : group.second) {
        lua::pushinteger(state, low32Bits(member));
        lua::pushboolean(state, true);
        lua::settable(state, members);
    }
    // The stack holds the group's table, "items" and the members' table here; this call stores the
    // last under the second and leaves the group's table on top.
    lua::settable(state, table);
}

struct ChoiceSpoilers {
    std::int32_t choice;
    std::vector<std::string> spoilers;
};

// Both keys must be present and both texts must parse, or the whole call fails; other pairs of the
// record are ignored. The spoilers text is itself a written list, so it is parsed a second time
// here, after the file. The choice number is cut to 32 bits, so "4294967297" reads as 1.
ChoiceSpoilers choiceSpoilersOf(const TextRecord& record) {
    const std::string* choice = firstValue(record, "choice number");
    const std::string* spoilers = firstValue(record, "spoilers");
    if (!choice || !spoilers)
        throw Failure("a record of the data file choice-spoilers lacks \"choice number\" or \"spoilers\"");
    auto number = readInt32(*choice);
    auto texts = readAsMaybe<std::vector<std::string>>(*spoilers);
    if (!number || !texts)
        throw Failure("a record of the data file choice-spoilers does not read: " + *choice);
    return {*number, std::move(*texts)};
}

}  // namespace

std::string getRecipes(const HostContext& context) {
    return timed(context, "get_recipes", [&] { return readCacheText(context.settings, "recipes"); });
}

int getItemDataByName(lua_State* state, const HostContext& context) {
    return timed(context, "get_item_data_by_name", [&] {
        auto name = lua::StackValue<std::string>::peek(state, 1);
        // An unusable argument returns before the item list is loaded, so it costs no file access.
        if (!name) return 0;
        auto items = loadItemList(context);
        return pushItem(state, findItemByName(*items, *name));
    });
}

int getItemDataById(lua_State* state, const HostContext& context) {
    return timed(context, "get_item_data_by_id", [&] {
        if (!lua::isnumber(state, 1)) return 0;
        auto id = static_cast<std::int32_t>(lua::tointeger(state, 1));
        // The list is held in a local until pushItem has copied the pairs, because the record
        // pointer comes from that list.
        auto items = loadItemList(context);
        return pushItem(state, findItemById(*items, id));
    });
}

int getFaxbotMonsterlist(lua_State* state, const HostContext& context) {
    return timed(context, "get_faxbot_monsterlist", [&] {
        auto monsters = readCacheValue<std::vector<TextRecord>>(context.settings, "faxbot-monsterlist",
                                                                "a list of records");
        return pushNumbered(state, monsters,
                            [&](const TextRecord& record) { pushStringPairs(state, record); });
    });
}

int getPulverizeGroups(lua_State* state, const HostContext& context) {
    return timed(context, "get_pulverize_groups", [&] {
        auto groups = readCacheValue<std::vector<PulverizeGroup>>(context.settings, "pulverize-groups",
                                                                  "a list of (label, item ids) pairs");
        return pushNumbered(state, groups,
                            [&](const PulverizeGroup& group) { pushPulverizeGroup(state, group); });
    });
}

int getFallbackChoicespoilers(lua_State* state, const HostContext& context) {
    return timed(context, "get_fallback_choicespoilers", [&] {
        auto records =
            readCacheValue<std::vector<TextRecord>>(context.settings, "choice-spoilers", "a list of records");
        std::vector<ChoiceSpoilers> choices;
        choices.reserve(records.size());
        // Every record is converted before the table is created, so one bad record fails the call
        // before anything is pushed.
        for (const TextRecord& record : records) choices.push_back(choiceSpoilersOf(record));
        lua::createtable(state, 0, 0);
        const int table = lua::gettop(state);
        for (const ChoiceSpoilers& choice : choices) {
            lua::pushinteger(state, choice.choice);
            pushStringList(state, choice.spoilers);
            // The choice number is the key, not a running position, so the table can have gaps,
            // and of two records with the same number the later replaces the earlier.
            lua::settable(state, table);
        }
        return 1;
    });
}

int getSemirareEncounters(lua_State* state, const HostContext& context) {
    return timed(context, "get_semirare_encounters", [&] {
        auto names =
            readCacheValue<std::vector<std::string>>(context.settings, "semirares", "a list of texts");
        pushStringList(state, names);
        return 1;
    });
}

}  // namespace qg
