#pragma once
// Moving values about the stack. Indices are Lua's: 1 is the bottom slot, -1 the
// top; the binding checks none of them (the library's own precondition).
//
// Every operation of the binding is a re-entrant call into the library: host
// functions that Lua runs meanwhile (metamethods, finalizers) run nested on the
// calling thread. A Lua error raised inside one unwinds, running the host's
// destructors, to the nearest protected call.
#include "lua/api_types.h"

namespace qg::lua {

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

}  // namespace qg::lua
