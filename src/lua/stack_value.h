#pragma once
// StackValue<T>: how a host value of type T goes onto a Lua stack and comes back.
// It exists for ten types only: the library's integer and int, double, text
// (std::string, all bytes), bool, CFunction, void* (light or full userdata),
// lua_State* (a Lua thread) and Unit (nil). `peek` tests the slot before it reads
// it and answers absent for a value of another kind; it never fails and pops
// nothing. `valuetype` names the type in error messages.
#include <concepts>
#include <optional>
#include <string>
#include <variant>

#include "lua/api.h"
#include "lua/types.h"

namespace qg::lua {

// No value: pushed as nil; a slot holding nil reads as present.
using Unit = std::monostate;

template <class T>
struct StackValue;

template <class T>
concept StackType = requires {
    StackValue<T>::valuetype();
};

// Both integer types (one type where the library's integer is an int). A string
// that Lua reads as a number is accepted; a fraction is converted as the library does.
template <class T>
requires(std::same_as<T, int> || std::same_as<T, Integer>) struct StackValue<T> {
    static void push(lua_State* state, T value) { pushinteger(state, value); }
    static std::optional<T> peek(lua_State* state, int index) {
        if (!isnumber(state, index)) return std::nullopt;
        return static_cast<T>(tointeger(state, index));
    }
    static constexpr LUATYPE valuetype() { return LUATYPE::TNUMBER; }
};

template <>
struct StackValue<Number> {
    static void push(lua_State* state, Number value) { pushnumber(state, value); }
    static std::optional<Number> peek(lua_State* state, int index) {
        if (!isnumber(state, index)) return std::nullopt;
        return tonumber(state, index);
    }
    static constexpr LUATYPE valuetype() { return LUATYPE::TNUMBER; }
};

// A number is accepted and read as its Lua text form, which it becomes in the slot.
template <>
struct StackValue<std::string> {
    static void push(lua_State* state, const std::string& value) { pushstring(state, value); }
    static std::optional<std::string> peek(lua_State* state, int index) {
        if (!isstring(state, index)) return std::nullopt;
        return tostring(state, index);
    }
    static constexpr LUATYPE valuetype() { return LUATYPE::TSTRING; }
};

// Only a boolean is accepted: nil reads as absent, not as false.
template <>
struct StackValue<bool> {
    static void push(lua_State* state, bool value) { pushboolean(state, value); }
    static std::optional<bool> peek(lua_State* state, int index) {
        if (!isboolean(state, index)) return std::nullopt;
        return toboolean(state, index);
    }
    static constexpr LUATYPE valuetype() { return LUATYPE::TBOOLEAN; }
};

template <>
struct StackValue<CFunction> {
    static void push(lua_State* state, CFunction value) { pushcfunction(state, value); }
    static std::optional<CFunction> peek(lua_State* state, int index) {
        if (!iscfunction(state, index)) return std::nullopt;
        return tocfunction(state, index);
    }
    static constexpr LUATYPE valuetype() { return LUATYPE::TFUNCTION; }
};

// Pushes a light userdata; reads the block of a light or full one.
template <>
struct StackValue<void*> {
    static void push(lua_State* state, void* value) { pushlightuserdata(state, value); }
    static std::optional<void*> peek(lua_State* state, int index) {
        if (!isuserdata(state, index)) return std::nullopt;
        return touserdata(state, index);
    }
    static constexpr LUATYPE valuetype() { return LUATYPE::TUSERDATA; }
};

// Pushes the thread of the state given to push; the value itself is not used.
template <>
struct StackValue<lua_State*> {
    static void push(lua_State* state, lua_State*) { pushthread(state); }
    static std::optional<lua_State*> peek(lua_State* state, int index) {
        if (!isthread(state, index)) return std::nullopt;
        return tothread(state, index);
    }
    static constexpr LUATYPE valuetype() { return LUATYPE::TTHREAD; }
};

// Present only for a slot holding nil; an index above the top is absent.
template <>
struct StackValue<Unit> {
    static void push(lua_State* state, Unit) { pushnil(state); }
    static std::optional<Unit> peek(lua_State* state, int index) {
        if (!isnil(state, index)) return std::nullopt;
        return Unit{};
    }
    static constexpr LUATYPE valuetype() { return LUATYPE::TNIL; }
};

}  // namespace qg::lua
