#pragma once
// Calling a Lua function by its global name from the host, with host values as
// arguments. The name is a dotted path (Lua's "a.b" is field b of global a),
// resolved inside the protected call, so a path through a value that is not a
// table fails like any other Lua error. Each call leaves the stack as it was,
// except that an error value which is neither a string nor a number stays on top.
#include <optional>
#include <string>
#include <type_traits>

#include "lua/api_types.h"
#include "lua/inspect.h"
#include "lua/stack.h"
#include "lua/stack_value.h"

namespace qg::lua {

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
