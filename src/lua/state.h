#pragma once
// Lua states: their owner, their creation, the standard libraries and the
// collector. Every other operation of the binding takes the bare lua_State
// pointer of a state (or of a Lua thread made from one) that some LuaState owns.
#include "lua/api_types.h"
#include "lua/type_codes.h"

namespace qg::lua {

// Owns one Lua state; the destructor closes it, which runs the finalizer of every
// value still in it and then releases every host function pushed into it. Lua
// threads made from the state belong to it and are never closed on their own. A
// state is used by one host thread at a time.
class LuaState {
  public:
    LuaState() = default;
    // Takes a state that nothing else owns.
    explicit LuaState(lua_State* state);
    LuaState(LuaState&& other) noexcept;
    LuaState& operator=(LuaState&& other) noexcept;
    ~LuaState();

    lua_State* get() const { return state_; }

  private:
    void closeState() noexcept;

    lua_State* state_ = nullptr;
    const void* key_ = nullptr;
};

// A new state with the library's standard allocator and no library opened yet.
// Its panic function raises a Failure on the host thread, so a Lua error outside
// every protected call fails the host operation that raised it instead of ending
// the process. Fails (Failure) when the library has no memory for a state.
LuaState newstate();

// A state as newstate() gives, whose memory is a BlockMemory of its own, given
// back when the owner closes it: a state that lives for one script run starts,
// allocates and closes quicker so.
LuaState newstateWithOwnMemory();

// Closes the state now; the owner holds nothing afterwards.
void close(LuaState& state);

// Opens the base, package, table, io, os, string, math and debug libraries.
void openlibs(lua_State* state);

// lua_gc with the command's code; the library's answer (for GCCOUNT the memory in
// use, in kilobytes).
int gc(lua_State* state, GCCONTROL command, int data);

// Installs a new panic function and gives the previous one.
CFunction atpanic(lua_State* state, CFunction panic);

}  // namespace qg::lua
