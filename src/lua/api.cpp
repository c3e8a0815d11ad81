/*
 * Wraps the Lua C library so that host code can work on a state without the library's own headers.
 * Most functions hand their arguments straight on, turning C flags into bool, type codes into
 * LUATYPE and possibly null texts into std::string or optional. Nothing here keeps state of its
 * own: a caller pushes a function, then its arguments, runs pcall or resume, and reads what is
 * left on top. The dotted-path lookup and the traceback recorder combine several library calls,
 * and each leaves one more value on the stack.
 */
#include "lua/api.h"

#include <lua.hpp>

#include "base/failure.h"

namespace qg::lua {
namespace {

// Upvalue 1: debug.traceback; upvalue 2: the global's name. Index 1 holds the error value.
int recordTraceback(lua_State* state) {
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_pushstring(state, "");
    // Level 1 would be this handler itself; level 2 is the function that was running when the
    // error was raised.
    lua_pushinteger(state, 2);
    lua_call(state, 2, 1);
    // Pops the traceback into the global, which leaves the error value in slot 1 to be returned.
    lua_setfield(state, LUA_GLOBALSINDEX, lua_tostring(state, lua_upvalueindex(2)));
    lua_settop(state, 1);
    return 1;
}

// Null means that there is no such up-value, which must stay distinct from a name of no
// characters. The copy frees the caller from the lifetime of the library's text.
std::optional<std::string> upvalueName(const char* name) {
    if (!name) return std::nullopt;
    return std::string(name);
}

}  // namespace

int gettop(lua_State* state) { return lua_gettop(state); }
void settop(lua_State* state, int index) { lua_settop(state, index); }
// A negative index to lua_settop names the slot that becomes the top: for n = 2 it is -3, so the
// two values above that slot go.
void pop(lua_State* state, int n) { lua_settop(state, -n - 1); }
void pushvalue(lua_State* state, int index) { lua_pushvalue(state, index); }
void remove(lua_State* state, int index) { lua_remove(state, index); }
// Insert shifts slots up and keeps the stack's height; replace overwrites the slot and so shortens
// the stack by one.
void insert(lua_State* state, int index) { lua_insert(state, index); }
void replace(lua_State* state, int index) { lua_replace(state, index); }
void xmove(lua_State* from, lua_State* to, int n) { lua_xmove(from, to, n); }
// The push operations do not make room themselves, so a host about to push many values asks here
// first.
bool checkstack(lua_State* state, int extra) { return lua_checkstack(state, extra) != 0; }
void concat(lua_State* state, int n) { lua_concat(state, n); }

void pushnil(lua_State* state) { lua_pushnil(state); }
void pushnumber(lua_State* state, Number value) { lua_pushnumber(state, value); }
void pushinteger(lua_State* state, Integer value) { lua_pushinteger(state, value); }
void pushstring(lua_State* state, std::string_view text) { lua_pushlstring(state, text.data(), text.size()); }
void pushboolean(lua_State* state, bool value) { lua_pushboolean(state, value ? 1 : 0); }
// Pops the up-values, which must have been pushed in order: the first one pushed becomes up-value
// 1.
void pushcclosure(lua_State* state, CFunction function, int upvalues) {
    lua_pushcclosure(state, function, upvalues);
}
void pushcfunction(lua_State* state, CFunction function) { lua_pushcclosure(state, function, 0); }
void pushlightuserdata(lua_State* state, void* pointer) { lua_pushlightuserdata(state, pointer); }
bool pushthread(lua_State* state) { return lua_pushthread(state) != 0; }
// The block is not initialised, and its address holds only while the userdata stays reachable for
// the collector.
void* newuserdata(lua_State* state, std::size_t size) { return lua_newuserdata(state, size); }

LUATYPE ltype(lua_State* state, int index) { return typeOfCode(lua_type(state, index)); }
// An index above the top is TNONE, so it does not count as nil here.
bool isnil(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TNIL; }
bool isboolean(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TBOOLEAN; }
bool islightuserdata(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TLIGHTUSERDATA; }
bool istable(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TTABLE; }
bool isfunction(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TFUNCTION; }
bool isthread(lua_State* state, int index) { return ltype(state, index) == LUATYPE::TTHREAD; }
// This test and the next accept convertible values, so they cannot compare ltype: the string "10"
// passes isnumber although its type is string.
bool isnumber(lua_State* state, int index) { return lua_isnumber(state, index) != 0; }
bool isstring(lua_State* state, int index) { return lua_isstring(state, index) != 0; }
bool iscfunction(lua_State* state, int index) { return lua_iscfunction(state, index) != 0; }
bool isuserdata(lua_State* state, int index) { return lua_isuserdata(state, index) != 0; }

std::string typename_(lua_State* state, LUATYPE type) { return lua_typename(state, typeCode(type)); }

// Only false, nil and an empty slot give false; the number 0 gives true.
bool toboolean(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }
// A value that does not convert gives 0, so only isnumber tells it from a real zero.
Number tonumber(lua_State* state, int index) { return lua_tonumber(state, index); }
Integer tointeger(lua_State* state, int index) { return lua_tointeger(state, index); }

// Since a number is converted in its slot, do not use this on a key during a traversal with next:
// the changed key would confuse the following step.
std::string tostring(lua_State* state, int index) {
    std::size_t length = 0;
    const char* bytes = lua_tolstring(state, index, &length);
    return bytes ? std::string(bytes, length) : std::string();
}

void* touserdata(lua_State* state, int index) { return lua_touserdata(state, index); }
const void* topointer(lua_State* state, int index) { return lua_topointer(state, index); }
lua_State* tothread(lua_State* state, int index) { return lua_tothread(state, index); }
CFunction tocfunction(lua_State* state, int index) { return lua_tocfunction(state, index); }
std::size_t objlen(lua_State* state, int index) { return lua_objlen(state, index); }

// An index that holds no value gives false in all three comparisons, so false alone does not prove
// that two values differ.
bool rawequal(lua_State* state, int index1, int index2) { return lua_rawequal(state, index1, index2) != 0; }
bool equal(lua_State* state, int index1, int index2) { return lua_equal(state, index1, index2) != 0; }
bool lessthan(lua_State* state, int index1, int index2) { return lua_lessthan(state, index1, index2) != 0; }

void newtable(lua_State* state) { lua_createtable(state, 0, 0); }
// The sizes only reserve room in advance; the table still grows beyond them.
void createtable(lua_State* state, int arraySize, int recordSize) {
    lua_createtable(state, arraySize, recordSize);
}

void gettable(lua_State* state, int index) { lua_gettable(state, index); }
// A relative index counts the key and value already pushed: a table just below them is at -3.
void settable(lua_State* state, int index) { lua_settable(state, index); }
// The raw operations need a real table at the index, because no metamethod can stand in for one.
void rawget(lua_State* state, int index) { lua_rawget(state, index); }
void rawset(lua_State* state, int index) { lua_rawset(state, index); }
void rawgeti(lua_State* state, int index, int n) { lua_rawgeti(state, index, n); }
void rawseti(lua_State* state, int index, int n) { lua_rawseti(state, index, n); }
void getfield(lua_State* state, int index, const std::string& name) {
    lua_getfield(state, index, name.c_str());
}
void setfield(lua_State* state, int index, const std::string& name) {
    lua_setfield(state, index, name.c_str());
}
// Between steps the caller pops the value and leaves the key on top for the next call. Assigning
// to a field that does not exist yet during the traversal makes its behaviour undefined.
bool next(lua_State* state, int index) { return lua_next(state, index) != 0; }

bool getmetatable(lua_State* state, int index) { return lua_getmetatable(state, index) != 0; }
void setmetatable(lua_State* state, int index) { lua_setmetatable(state, index); }
int newmetatable(lua_State* state, const std::string& name) { return luaL_newmetatable(state, name.c_str()); }
void getfenv(lua_State* state, int index) { lua_getfenv(state, index); }
int setfenv(lua_State* state, int index) { return lua_setfenv(state, index); }

void getglobal(lua_State* state, const std::string& name) {
    lua_getfield(state, LUA_GLOBALSINDEX, name.c_str());
}
void setglobal(lua_State* state, const std::string& name) {
    lua_setfield(state, LUA_GLOBALSINDEX, name.c_str());
}

void register_(lua_State* state, const std::string& name, CFunction function) {
    lua_pushcclosure(state, function, 0);
    setglobal(state, name);
}

// For "a..b" the scan takes a at 0, finds an empty run at 2, takes b at 3 and ends with start at
// 5. The loop also admits start equal to the size, which a trailing full stop or an empty path
// reaches; that run is empty and adds nothing.
std::vector<std::string> globalPathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type stop = path.find('.', start);
        if (stop == std::string::npos) stop = path.size();
        if (stop > start) parts.push_back(path.substr(start, stop - start));
        start = stop + 1;
    }
    return parts;
}

void getglobalpath(lua_State* state, const std::string& path) {
    std::vector<std::string> parts = globalPathParts(path);
    if (parts.empty()) throw Failure("the global path \"" + path + "\" names no variable");
    getglobal(state, parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        lua_getfield(state, -1, parts[i].c_str());
        // Drops the parent just indexed, so one value remains after each part: for "a.b" the stack
        // holds a, then a and b, then b alone.
        lua_remove(state, -2);
    }
}

std::optional<std::string> getupvalue(lua_State* state, int function, int n) {
    return upvalueName(lua_getupvalue(state, function, n));
}

std::optional<std::string> setupvalue(lua_State* state, int function, int n) {
    return upvalueName(lua_setupvalue(state, function, n));
}

// The function and its arguments are popped whether the call succeeds or fails, but the handler
// stays and the caller removes it. With a handler directly below a function of two arguments, its
// index is -4.
int pcall(lua_State* state, int arguments, int results, int handler) {
    return lua_pcall(state, arguments, results, handler);
}

// Unlike the library's lua_call this is protected, so the returned status must be checked.
int call(lua_State* state, int arguments, int results) { return lua_pcall(state, arguments, results, 0); }

int cpcall(lua_State* state, CFunction function, void* userData) {
    return lua_cpcall(state, function, userData);
}

// The closure takes the traceback function and the name as up-values 1 and 2, the order in which
// recordTraceback reads them. Reading the debug table is not protected here, so a missing one
// raises a Lua error at this point.
void pushtracebackrecorder(lua_State* state, const char* globalName) {
    lua_getfield(state, LUA_GLOBALSINDEX, "debug");
    lua_getfield(state, -1, "traceback");
    lua_remove(state, -2);
    lua_pushstring(state, globalName);
    lua_pushcclosure(state, recordTraceback, 2);
}

void argerror(lua_State* state, int argument, const char* message) {
    luaL_argerror(state, argument, message);
    // luaL_argerror raises; the library merely declares an int result.
    __builtin_unreachable();
}

// The new thread shares the globals but has its own stack. Keep the pushed value referenced
// somewhere, or the collector may take the thread.
lua_State* newthread(lua_State* state) { return lua_newthread(state); }
int status(lua_State* thread) { return lua_status(thread); }
// The first resume needs the function below the arguments; later ones pass only the values that
// the pending yield gives back.
int resume(lua_State* thread, int arguments) { return lua_resume(thread, arguments); }
int yield(lua_State* thread, int results) { return lua_yield(thread, results); }

}  // namespace qg::lua
