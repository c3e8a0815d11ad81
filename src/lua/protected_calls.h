#pragma once
// Calling Lua functions from the host. Every call is protected: a Lua error
// comes back as a status, never as a raise. Status codes are Lua's: 0 success,
// 2 run-time error, 4 memory error, 5 error in the message handler; after an
// error the error value is on top of the stack.
#include "lua/api_types.h"

namespace qg::lua {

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

}  // namespace qg::lua
