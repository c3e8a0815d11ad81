#pragma once
// Host values as Lua tables, and the params table in which a script hands
// request parameters to the host. The pushers leave exactly one new value on
// top and never fail; they use a few stack slots whatever the size or depth of
// the value, so a host function may call them without growing its stack.
#include <string>
#include <vector>

#include "base/form.h"
#include "base/json.h"
#include "lua/types.h"

namespace qg {

// { [1] = text 1, [2] = text 2, ... }
void pushStringList(lua_State* state, const std::vector<std::string>& texts);
// { name = value, ... }; of a repeated name the later value stays.
void pushStringPairs(lua_State* state, const std::vector<std::pair<std::string, std::string>>& pairs);
// null as nil, booleans, numbers (the nearest double), strings; arrays as
// tables keyed 1, 2, ...; objects as tables keyed by member name, members set
// in order (a repeated name keeps its last value, a null member sets nothing).
void pushJsonValue(lua_State* state, const JsonValue& value);

// The params table at the absolute index: entry tables at 1, 2, ... up to the
// first nil, each with the string fields "key" and "value" (and only string
// fields). Raises a UserError "Wrong types for params table", "Table
// keys/values are not strings: (TSTRING,TNUMBER)" or "key or value missing from
// param table". May leave values above the table on the stack.
FormParams readParamsTable(lua_State* state, int index);

// The script function parse_table_string: a printed list of (name, value) text
// pairs as Lua source that returns the matching params table,
// "return { [1] = { key = "a", value = "1" } }". A text that is not exactly such
// a list gives the empty text after the console line "parse_table_string error: "
// and the argument, printed and masked.
std::string parseTableString(const std::string& text);

}  // namespace qg
