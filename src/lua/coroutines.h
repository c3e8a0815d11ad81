#pragma once
// Lua threads (coroutines). A thread belongs to the state it was made from and is
// collected with it; it is never closed on its own.
#include "lua/api_types.h"

namespace qg::lua {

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
