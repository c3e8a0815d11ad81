#pragma once
// Lua states and what the host does with one as a whole: their owner, their
// creation, the standard libraries and the collector; compiling text into a
// chunk and a function back into text; calling a Lua function by name with host
// values. Every other operation of the binding takes the bare lua_State pointer
// of a state (or of a Lua thread made from one) that some LuaState owns.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "lua/api.h"
#include "lua/stack_value.h"
#include "lua/types.h"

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

// Loading chunks. A load leaves the compiled chunk on top (status 0) or Lua's
// message (3 for a syntax error, 4 for memory); it never fails on the host,
// except loadfile for a file it cannot read.

// The text up to its first zero byte, named by the text itself: messages quote
// the start of its first line as [string "..."].
int loadstring(lua_State* state, const std::string& text);
// All of the text, zero bytes included, under a chunk name of its own.
int loadchunk(lua_State* state, const std::string& text, const std::string& chunkName);
// The file's bytes, named by its path. Fails (Failure) when it cannot be read.
int loadfile(lua_State* state, const std::string& path);
// The precompiled form of the Lua function on top (left there); empty when the
// top is not a Lua function.
std::string dump(lua_State* state);

// Calling a Lua function by its global name from the host, with host values as
// arguments. The name is a dotted path (Lua's "a.b" is field b of global a),
// resolved inside the protected call, so a path through a value that is not a
// table fails like any other Lua error. Each call leaves the stack as it was,
// except that an error value which is neither a string nor a number stays on top.

namespace detail {
// Pushes what resolves and calls the path; fails (Failure) before touching the
// stack for a path without names, or when the stack has no room for the call.
void pushCallAtPath(lua_State* state, const std::string& path, int arguments);
// Runs the pushed call; a Lua error becomes a Failure carrying Lua's message.
void runCallAtPath(lua_State* state, int arguments, int results);
[[noreturn]] void resultTypeError(lua_State* state, LUATYPE expected, LUATYPE got);
}  // namespace detail

// The function's first result read as R. Fails (Failure) with Lua's message, or
// with "Incorrect result type (string expected, got table)" when the result does
// not read as R (no result reads as nil).
template <StackType R, class... Args>
R callfunction(lua_State* state, const std::string& name, const Args&... arguments) {
    static_assert((StackType<std::decay_t<Args>> && ...), "arguments must be StackValue types");
    detail::pushCallAtPath(state, name, sizeof...(Args));
    (StackValue<std::decay_t<Args>>::push(state, arguments), ...);
    detail::runCallAtPath(state, sizeof...(Args), 1);
    std::optional<R> result = StackValue<R>::peek(state, -1);
    LUATYPE got = ltype(state, -1);
    pop(state, 1);
    if (!result) detail::resultTypeError(state, StackValue<R>::valuetype(), got);
    return std::move(*result);
}

// The same call, its results dropped.
template <class... Args>
void callprocedure(lua_State* state, const std::string& name, const Args&... arguments) {
    static_assert((StackType<std::decay_t<Args>> && ...), "arguments must be StackValue types");
    detail::pushCallAtPath(state, name, sizeof...(Args));
    (StackValue<std::decay_t<Args>>::push(state, arguments), ...);
    detail::runCallAtPath(state, sizeof...(Args), 0);
}

}  // namespace qg::lua
