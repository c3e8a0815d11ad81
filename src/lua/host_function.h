#pragma once
// Host functions as Lua values. A host function becomes a full userdata whose
// block holds one handle, the address of the host's copy of the function, with
// the registry metatable "HostImportedFunction": its __call runs the function,
// its __gc releases it. The host keeps each function until it is released or its
// state is closed, and takes a userdata for a host function only when it keeps
// the address the userdata holds. `type` of one is "userdata".
//
// A host function ends its call by returning a result count; a negative count
// raises the value it left on top as a Lua error, once the host code has
// returned. A std::exception that escapes a host function is raised the same
// way, with its text. __call on anything but a live host function raises a Lua
// error; __gc on anything but a live host function does nothing (the collector
// runs it where no error could be caught).
//
// Native entries (plain CFunction pointers) run host functions where Lua wants a
// C function rather than a value: lua_cpcall, a metatable's field set by hand, a
// closure's body. They follow the same rule for negative counts and escaping
// exceptions.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/failure.h"
#include "lua/api.h"
#include "lua/stack_value.h"
#include "lua/types.h"

namespace qg::lua {

// Works on the stack itself: its arguments are at 1 to n. It returns the number
// of results it left on top, or -1 to raise the top value. A Lua error raised by
// a library call inside it unwinds through it, destructors included. It works on
// the state it is given, which is the coroutine's own thread when a coroutine
// calls it, never on another thread of that state.
using RawHostFunction = std::function<int(lua_State*)>;

void pushrawfunction(lua_State* state, RawHostFunction function);

// Raises, once the calling host function has returned, Lua's "bad argument #k to
// '?' (message)". Gives the -1 for the host function to return.
int raiseArgumentError(lua_State* state, int argument, const std::string& message);

// How a typed host function runs against a stack: importCall reads argument k
// and the following ones with their StackValue, stopping at the first that does
// not read ("string expected, got nil"), runs the function and pushes its result
// (void or Unit as one nil), always one result.
template <class Signature>
struct LuaImport;

template <class R, class... Args>
struct LuaImport<R(Args...)> {
    using Function = std::function<R(Args...)>;
    static_assert((StackType<std::decay_t<Args>> && ...), "arguments must be StackValue types");
    static_assert(std::is_void_v<R> || StackType<R>, "the result must be void or a StackValue type");

    static int importCall(int first, const Function& function, lua_State* state) {
        return callWith(first, function, state, std::index_sequence_for<Args...>{});
    }

    static int importArgError(int argument, const std::string& message, lua_State* state) {
        return raiseArgumentError(state, argument, message);
    }

  private:
    template <std::size_t I>
    using Arg = std::decay_t<std::tuple_element_t<I, std::tuple<Args...>>>;

    template <std::size_t... I>
    static int callWith(int first, const Function& function, lua_State* state, std::index_sequence<I...>) {
        std::tuple<std::optional<Arg<I>>...> values;
        int bad = 0;
        LUATYPE expected = LUATYPE::TNONE;
        static_cast<void>(
            ((std::get<I>(values) = StackValue<Arg<I>>::peek(state, first + static_cast<int>(I)),
              std::get<I>(values).has_value() ||
                  (bad = first + static_cast<int>(I), expected = StackValue<Arg<I>>::valuetype(), false)) &&
             ...));
        if (bad != 0) {
            return importArgError(
                bad, typename_(state, expected) + " expected, got " + typename_(state, ltype(state, bad)),
                state);
        }
        if constexpr (std::is_void_v<R>) {
            function(std::move(*std::get<I>(values))...);
            StackValue<Unit>::push(state, Unit{});
        } else {
            StackValue<R>::push(state, function(std::move(*std::get<I>(values))...));
        }
        return 1;
    }
};

// Runs the typed function against the stack; a std::exception it raises leaves
// its text on top and gives -1.
template <class R, class... Args>
int runtypedfunction(const std::function<R(Args...)>& function, lua_State* state) {
    std::optional<std::string> failure;
    try {
        return LuaImport<R(Args...)>::importCall(1, function, state);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    pushstring(state, *failure);
    return -1;
}

template <class R, class... Args>
void pushtypedfunction(lua_State* state, std::function<R(Args...)> function) {
    pushrawfunction(state, [function = std::move(function)](lua_State* called) {
        return runtypedfunction(function, called);
    });
}

// Any callable with one call signature (a lambda, say).
template <class F>
void pushtypedfunction(lua_State* state, F function) {
    pushtypedfunction(state, std::function{std::move(function)});
}

// Makes the typed function the global of that name.
template <class F>
void registertypedfunction(lua_State* state, const std::string& name, F function) {
    pushtypedfunction(state, std::move(function));
    setfield(state, globalsindex, name);
}

// Native entries come from a fixed set of nativeEntryCount, shared by all states
// and threads; each stays valid until freecfunction gives it back. Lua must not
// call an entry after that: until the entry is reused, such a call raises a Lua
// error.
inline constexpr std::size_t nativeEntryCount = 64;

// Fails (Failure) when every entry is in use.
CFunction makecfunction(RawHostFunction function);

template <class F>
CFunction maketypedcfunction(F function) {
    std::function typed{std::move(function)};
    return makecfunction(
        [typed = std::move(typed)](lua_State* state) { return runtypedfunction(typed, state); });
}

// Releases the entry and the host function it held. Fails (Failure) for a
// pointer that is not an entry in use.
void freecfunction(CFunction entry);

// For the rest of the binding only.
namespace detail {

// Runs the host function; a std::exception that escapes it leaves its text on
// top and gives -1, so that no host exception ever crosses the library.
int runGuarded(const RawHostFunction& function, lua_State* state);

// What a native entry returns for a host function's count: the count itself,
// also the negative one of a yield; any other negative count raises the value on
// top as a Lua error.
int finishHostCall(lua_State* state, int results);

// The host holds every host function pushed into a state, by the address that
// its userdata's block stores, filed under the state's key; closing a state
// frees what its finalizers did not (a script may remove __gc).

// Names a state and all of its threads (they share one registry).
const void* stateKey(lua_State* state);

// Files the state's functions under another key, one that no other state can
// take while the state is being closed (its registry's address can).
void rekeyHostFunctions(const void* state, const void* newKey);

// Stops holding every function filed under the key.
void releaseHostFunctionsOf(const void* state);

}  // namespace detail

}  // namespace qg::lua
