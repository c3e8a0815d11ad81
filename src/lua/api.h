#pragma once
// The Lua library's C API, one operation for each function a host needs, named
// as the function without its prefix and taking its arguments in the same order,
// plus the few operations made of two or three such calls. Indices are Lua's: 1
// is the bottom slot, -1 the top; the binding checks none of them (the library's
// own precondition), and a caller tests a slot before it reads it.
//
// Every operation is a re-entrant call into the library: host functions that Lua
// runs meanwhile (metamethods, finalizers) run nested on the calling thread. A
// Lua error raised inside one unwinds, running the host's destructors, to the
// nearest protected call. Texts cross as bytes; a name (of a field, a global, a
// metatable) ends at its first zero byte.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/types.h"

namespace qg::lua {

// Moving values about the stack.

int gettop(lua_State* state);
void settop(lua_State* state, int index);
// Removes the top n values; pop(state, 0) changes nothing.
void pop(lua_State* state, int n);
void pushvalue(lua_State* state, int index);
void remove(lua_State* state, int index);
void insert(lua_State* state, int index);
void replace(lua_State* state, int index);
// Moves the top n values of one thread of a state to another thread of it.
void xmove(lua_State* from, lua_State* to, int n);
// True when the stack could grow by the extra slots.
bool checkstack(lua_State* state, int extra);
// Joins the top n values as Lua's concatenation does (metamethods included).
void concat(lua_State* state, int n);

// Pushing one value of the host.

void pushnil(lua_State* state);
void pushnumber(lua_State* state, Number value);
void pushinteger(lua_State* state, Integer value);
// Every byte of the text, zero bytes included.
void pushstring(lua_State* state, std::string_view text);
void pushboolean(lua_State* state, bool value);
void pushcclosure(lua_State* state, CFunction function, int upvalues);
void pushcfunction(lua_State* state, CFunction function);
void pushlightuserdata(lua_State* state, void* pointer);
// Pushes the thread itself; true when it is the main thread of its state.
bool pushthread(lua_State* state);
// A new full userdata of that many bytes, owned by the state's collector.
void* newuserdata(lua_State* state, std::size_t size);

// Testing and reading a slot; none of these pops anything.

// TNONE for an index above the top.
LUATYPE ltype(lua_State* state, int index);
bool isnil(lua_State* state, int index);
bool isboolean(lua_State* state, int index);
bool islightuserdata(lua_State* state, int index);
bool istable(lua_State* state, int index);
bool isfunction(lua_State* state, int index);
bool isthread(lua_State* state, int index);
// True for a number and for a string that Lua reads as one.
bool isnumber(lua_State* state, int index);
// True for a string and for a number.
bool isstring(lua_State* state, int index);
bool iscfunction(lua_State* state, int index);
// True for full and light userdata.
bool isuserdata(lua_State* state, int index);

// Lua's own name of the type ("string", "no value" for TNONE).
std::string typename_(lua_State* state, LUATYPE type);

bool toboolean(lua_State* state, int index);
Number tonumber(lua_State* state, int index);
Integer tointeger(lua_State* state, int index);
// All bytes of a string, zero bytes included; a number is first turned into its
// Lua text form in the slot itself. Anything else gives the empty text, so
// callers test with isstring first.
std::string tostring(lua_State* state, int index);
void* touserdata(lua_State* state, int index);
const void* topointer(lua_State* state, int index);
lua_State* tothread(lua_State* state, int index);
CFunction tocfunction(lua_State* state, int index);
// The length of a string or table (Lua's #), the size of a userdata block.
std::size_t objlen(lua_State* state, int index);

bool rawequal(lua_State* state, int index1, int index2);
// These two may run the __eq and __lt metamethods.
bool equal(lua_State* state, int index1, int index2);
bool lessthan(lua_State* state, int index1, int index2);

// Tables, metatables and environments. The operations that are not raw may run
// metamethods (__index, __newindex), so they may raise a Lua error.

void newtable(lua_State* state);
void createtable(lua_State* state, int arraySize, int recordSize);

// Pushes t[k], where t is at the index and k is the value on top (which it pops).
void gettable(lua_State* state, int index);
// t[k] = v, with v on top and k below it; pops both.
void settable(lua_State* state, int index);
void rawget(lua_State* state, int index);
void rawset(lua_State* state, int index);
void rawgeti(lua_State* state, int index, int n);
void rawseti(lua_State* state, int index, int n);
void getfield(lua_State* state, int index, const std::string& name);
void setfield(lua_State* state, int index, const std::string& name);
// Pops a key and pushes the next key and value of the table at the index; false
// (pushing nothing) after the last one. Start with nil.
bool next(lua_State* state, int index);

// Pushes the value's metatable; false (pushing nothing) when it has none.
bool getmetatable(lua_State* state, int index);
// Pops a table (or nil) and makes it the metatable of the value at the index.
void setmetatable(lua_State* state, int index);
// Pushes the registry's table of that name, creating it if absent: 1 when it was
// created, 0 when it already existed.
int newmetatable(lua_State* state, const std::string& name);
void getfenv(lua_State* state, int index);
// Pops a table and makes it the environment of the value at the index: 1, or 0
// when the value cannot take one.
int setfenv(lua_State* state, int index);

// Global variables, and values reached from them by a dotted path.

void getglobal(lua_State* state, const std::string& name);
// Pops the top value into the global of that name.
void setglobal(lua_State* state, const std::string& name);
// Makes the native entry the global of that name.
void register_(lua_State* state, const std::string& name, CFunction function);

// The parts of a dotted path: the runs between full stops, empty ones dropped
// ("a..b" and ".a.b" both give a and b).
std::vector<std::string> globalPathParts(const std::string& path);

// Pushes exactly one value, the one at the path: its first part is a global,
// each further part a field of the value before it. A path without parts fails
// (Failure) before the stack is touched; a part that indexes a value that is not
// a table raises Lua's indexing error.
void getglobalpath(lua_State* state, const std::string& path);

// The up-values of the function at a stack index.

// Pushes up-value n and gives its name (empty for a native entry's up-values);
// absent, pushing nothing, when the function has no up-value n.
std::optional<std::string> getupvalue(lua_State* state, int function, int n);
// Pops the top value into up-value n and gives its name; absent, popping nothing,
// when the function has no up-value n.
std::optional<std::string> setupvalue(lua_State* state, int function, int n);

// Calling Lua functions from the host. Every call is protected: a Lua error
// comes back as a status, never as a raise. Status codes are Lua's: 0 success,
// 2 run-time error, 4 memory error, 5 error in the message handler; after an
// error the error value is on top of the stack.

// Calls the function below the arguments; handler is the stack index of a
// message handler, or 0 for none.
int pcall(lua_State* state, int arguments, int results, int handler);
// pcall without a message handler.
int call(lua_State* state, int arguments, int results);
// Calls the native entry in protected mode with the pointer as its only
// argument (a light userdata); the entry's results are dropped.
int cpcall(lua_State* state, CFunction function, void* userData);

// Pushes a message handler for pcall that stores what debug.traceback("", 2)
// gives in the global of that name and gives the error value back unchanged:
// the traceback of the failing frame, leaving out the handler's own. It keeps
// the debug.traceback of the moment it is pushed, whatever a script does to
// the debug table afterwards. A failure inside it (the store, say) makes the
// call's status 5, an error in the message handler.
void pushtracebackrecorder(lua_State* state, const char* globalName);

// luaL_argerror: raises "bad argument #n to '<name>' (message)" and never returns.
// Call it only from a native entry that runs inside a protected call.
[[noreturn]] void argerror(lua_State* state, int argument, const char* message);

// Lua threads (coroutines). A thread belongs to the state it was made from and is
// collected with it; it is never closed on its own.

// Pushes a new thread of the state and gives it.
lua_State* newthread(lua_State* state);
// 0 for a thread that can run, 1 while suspended by a yield, an error code after
// an error.
int status(lua_State* thread);
// Starts or resumes the thread with the top `arguments` values: 0 when its
// function returned, 1 when it yielded, an error code otherwise.
int resume(lua_State* thread, int arguments);
// For a native entry running in a coroutine: `return yield(state, n);` suspends
// the coroutine with the top n values as the results of its resume.
int yield(lua_State* thread, int results);

}  // namespace qg::lua
