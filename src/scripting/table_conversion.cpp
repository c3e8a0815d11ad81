#include "scripting/table_conversion.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"
#include "lua/api.h"
#include "lua/types.h"
#include "scripting/masked_text.h"

namespace qg {
namespace {

using lua::LUATYPE;

std::string_view textOf(const JsonValue& value) { return {value.GetString(), value.GetStringLength()}; }

void pushJsonScalar(lua_State* state, const JsonValue& value) {
    if (value.IsBool())
        lua::pushboolean(state, value.GetBool());
    else if (value.IsNumber())
        lua::pushnumber(state, value.GetDouble());
    else if (value.IsString())
        lua::pushstring(state, textOf(value));
    else
        lua::pushnil(state);
}

bool isContainer(const JsonValue& value) { return value.IsArray() || value.IsObject(); }

std::size_t childCount(const JsonValue& value) {
    return value.IsArray() ? value.Size() : value.MemberCount();
}

// Pushes the key of child i of the array or object, and gives the child.
const JsonValue& pushChildKey(lua_State* state, const JsonValue& container, rapidjson::SizeType i) {
    if (container.IsArray()) {
        lua::pushinteger(state, static_cast<lua::Integer>(i) + 1);
        return container[i];
    }
    const auto& member = container.MemberBegin()[i];
    lua::pushstring(state, textOf(member.name));
    return member.value;
}

}  // namespace

void pushStringList(lua_State* state, const std::vector<std::string>& texts) {
    lua::createtable(state, 0, 0);
    lua::Integer key = 0;
    for (const std::string& text : texts) {
        lua::pushinteger(state, ++key);
        lua::pushstring(state, text);
        lua::settable(state, -3);
    }
}

void pushStringPairs(lua_State* state, const std::vector<std::pair<std::string, std::string>>& pairs) {
    lua::createtable(state, 0, 0);
    for (const auto& [name, value] : pairs) {
        lua::pushstring(state, name);
        lua::pushstring(state, value);
        lua::settable(state, -3);
    }
}

// The walk keeps the tables still being filled in a holder table, one per
// depth, instead of on the stack, and its own position in a host list, so that
// neither stack grows with the depth of the value.
void pushJsonValue(lua_State* state, const JsonValue& value) {
    if (!isContainer(value)) {
        pushJsonScalar(state, value);
        return;
    }
    struct Open {
        const JsonValue* container;
        rapidjson::SizeType next;
    };
    lua::createtable(state, 0, 0);
    const int holder = lua::gettop(state);
    std::vector<Open> open;
    auto begin = [&](const JsonValue& container) {
        lua::createtable(state, 0, 0);
        lua::rawseti(state, holder, static_cast<int>(open.size()) + 1);
        open.push_back({&container, 0});
    };
    begin(value);
    while (!open.empty()) {
        const int depth = static_cast<int>(open.size());
        Open& top = open.back();
        if (top.next == childCount(*top.container)) {
            open.pop_back();
            continue;
        }
        const JsonValue& container = *top.container;
        rapidjson::SizeType i = top.next++;
        lua::rawgeti(state, holder, depth);
        const JsonValue& child = pushChildKey(state, container, i);
        if (isContainer(child)) {
            lua::createtable(state, 0, 0);
            lua::pushvalue(state, -1);
            lua::rawseti(state, holder, depth + 1);
            lua::settable(state, -3);
            open.push_back({&child, 0});
        } else {
            pushJsonScalar(state, child);
            lua::settable(state, -3);
        }
        lua::pop(state, 1);
    }
    lua::rawgeti(state, holder, 1);
    lua::remove(state, holder);
}

FormParams readParamsTable(lua_State* state, int index) {
    FormParams params;
    for (lua::Integer i = 1;; ++i) {
        lua::pushinteger(state, i);
        lua::gettable(state, index);
        LUATYPE entryType = lua::ltype(state, -1);
        if (entryType == LUATYPE::TNIL) return params;
        if (entryType != LUATYPE::TTABLE) throw UserError("Wrong types for params table");
        const int entry = lua::gettop(state);
        std::optional<std::string> key, value;
        lua::pushnil(state);
        while (lua::next(state, entry)) {
            LUATYPE fieldType = lua::ltype(state, -2), valueType = lua::ltype(state, -1);
            if (fieldType != LUATYPE::TSTRING || valueType != LUATYPE::TSTRING) {
                throw UserError("Table keys/values are not strings: (" +
                                std::string(lua::printedName(fieldType)) + "," +
                                std::string(lua::printedName(valueType)) + ")");
            }
            std::string field = lua::tostring(state, -2);
            if (field == "key" && !key) key = lua::tostring(state, -1);
            if (field == "value" && !value) value = lua::tostring(state, -1);
            lua::pop(state, 1);
        }
        if (!key || !value) throw UserError("key or value missing from param table");
        lua::pop(state, 1);
        params.emplace_back(std::move(*key), std::move(*value));
    }
}

// parse_table_string: the script input "params" turned back into Lua source.

namespace {

// The escapes that the printed literal form and Lua read alike, and the bytes they stand for.
constexpr std::string_view escapeLetters = "abtnvfr\"\\";
constexpr std::string_view escapedBytes = "\a\b\t\n\v\f\r\"\\";

// The text between double quotes, written so that Lua reads back the same
// bytes: printable ASCII as in the printed literal form, every other byte as a
// one-letter escape or a three-digit decimal escape.
std::string luaQuoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (auto escape = escapedBytes.find(c); escape != std::string_view::npos) {
            out += '\\';
            out += escapeLetters[escape];
        } else if (byte >= 32 && byte < 127) {
            out += c;
        } else {
            // Exactly three digits, so that a digit after it is never read into it.
            char digits[5];
            std::snprintf(digits, sizeof digits, "\\%03u", static_cast<unsigned>(byte));
            out += digits;
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string parseTableString(const std::string& text) {
    auto pairs = readAsMaybe<FormParams>(text);
    if (!pairs) {
        consoleLine("parse_table_string error: " + printed(maskSecretsInText(text)));
        return "";
    }
    std::string entries;
    for (std::size_t i = 0; i < pairs->size(); ++i) {
        if (i > 0) entries += ", ";
        entries += "[" + std::to_string(i + 1) + "] = { key = " + luaQuoted((*pairs)[i].first) +
                   ", value = " + luaQuoted((*pairs)[i].second) + " }";
    }
    return "return { " + entries + " }";
}

}  // namespace qg
