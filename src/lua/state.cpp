#include "lua/state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <lua.hpp>
#include <memory>
#include <string_view>

#include "base/failure.h"
#include "lua/block_memory.h"
#include "lua/host_function.h"
#include "platform/platform.h"

namespace qg::lua {
namespace {

// The value at the index as text when it is a string or a number (all of its
// bytes); otherwise "(error object is a <type name> value)". Reads without
// changing the slot's type for anything but a number.
std::string errorValueText(lua_State* state, int index) {
    std::size_t length = 0;
    if (const char* text = lua_tolstring(state, index, &length)) return std::string(text, length);
    return std::string("(error object is a ") + lua_typename(state, lua_type(state, index)) + " value)";
}

// The library calls this for an error that no protected call catches, with the
// stack reset to the error value alone; returning would end the process.
int raiseOnHost(lua_State* state) {
    std::string message = "Lua error outside a protected call: " + errorValueText(state, -1);
    lua_settop(state, 0);
    throw Failure(message);
}

// Hands the whole text to the library in one piece.
struct ChunkReader {
    std::string_view text;
    bool given = false;
};

const char* readChunk(lua_State*, void* data, std::size_t* size) {
    auto* reader = static_cast<ChunkReader*>(data);
    if (reader->given) {
        *size = 0;
        return nullptr;
    }
    reader->given = true;
    *size = reader->text.size();
    return reader->text.data();
}

// Collects the pieces; a failure to grow the text stops the dump (the library
// sees a non-zero answer) and is raised once the library has returned.
struct DumpWriter {
    std::string text;
    std::exception_ptr failure;
};

int writeChunk(lua_State*, const void* piece, std::size_t size, void* data) {
    auto* writer = static_cast<DumpWriter*>(data);
    try {
        writer->text.append(static_cast<const char*>(piece), size);
        return 0;
    } catch (const std::exception&) {
        writer->failure = std::current_exception();
        return 1;
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string readWholeFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw Failure("cannot open " + path + ": " + platform::errorText(errno));
    std::string text;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, count);
    if (std::ferror(file.get())) throw Failure("cannot read " + path + ": " + platform::errorText(errno));
    return text;
}

// Called with the path and then the arguments: replaces the path by the value it
// names and calls that with the arguments, all inside the caller's protected call.
int callAtPath(lua_State* state) {
    return detail::finishHostCall(state, detail::runGuarded(
                                             [](lua_State* called) {
                                                 getglobalpath(called, tostring(called, 1));
                                                 lua_replace(called, 1);
                                                 lua_call(called, lua_gettop(called) - 1, LUA_MULTRET);
                                                 return lua_gettop(called);
                                             },
                                             state));
}

}  // namespace

LuaState::LuaState(lua_State* state) : state_(state), key_(state ? detail::stateKey(state) : nullptr) {}

LuaState::LuaState(LuaState&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), key_(std::exchange(other.key_, nullptr)) {}

LuaState& LuaState::operator=(LuaState&& other) noexcept {
    if (this != &other) {
        closeState();
        state_ = std::exchange(other.state_, nullptr);
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

LuaState::~LuaState() { closeState(); }

void LuaState::closeState() noexcept {
    if (!state_) return;
    // Afterwards, the host functions whose finalizer a script took away.
    detail::rekeyHostFunctions(key_, this);
    void* memory = nullptr;
    lua_Alloc allocate = lua_getallocf(state_, &memory);
    lua_close(state_);
    if (allocate == BlockMemory::reallocate) delete static_cast<BlockMemory*>(memory);
    detail::releaseHostFunctionsOf(this);
    state_ = nullptr;
}

LuaState newstate() {
    lua_State* state = luaL_newstate();
    if (!state) throw Failure("not enough memory for a Lua state");
    lua_atpanic(state, raiseOnHost);
    return LuaState(state);
}

LuaState newstateWithOwnMemory() {
    auto memory = std::make_unique<BlockMemory>();
    lua_State* state = lua_newstate(BlockMemory::reallocate, memory.get());
    if (!state) throw Failure("not enough memory for a Lua state");
    static_cast<void>(memory.release());  // the state's own now, until it closes
    lua_atpanic(state, raiseOnHost);
    return LuaState(state);
}

void close(LuaState& state) { state = LuaState(); }

void openlibs(lua_State* state) { luaL_openlibs(state); }

int gc(lua_State* state, GCCONTROL command, int data) { return lua_gc(state, gcCode(command), data); }

CFunction atpanic(lua_State* state, CFunction panic) { return lua_atpanic(state, panic); }

int loadstring(lua_State* state, const std::string& text) { return luaL_loadstring(state, text.c_str()); }

int loadchunk(lua_State* state, const std::string& text, const std::string& chunkName) {
    ChunkReader reader{text};
    return lua_load(state, readChunk, &reader, chunkName.c_str());
}

int loadfile(lua_State* state, const std::string& path) {
    return loadchunk(state, readWholeFile(path), path);
}

std::string dump(lua_State* state) {
    DumpWriter writer;
    lua_dump(state, writeChunk, &writer);
    if (writer.failure) std::rethrow_exception(writer.failure);
    return std::move(writer.text);
}

namespace detail {

void pushCallAtPath(lua_State* state, const std::string& path, int arguments) {
    if (globalPathParts(path).empty()) throw Failure("the global path \"" + path + "\" names no variable");
    if (!lua_checkstack(state, arguments + 2))
        throw Failure("the Lua stack has no room for a call of " + path);
    lua_pushcclosure(state, callAtPath, 0);
    lua_pushlstring(state, path.data(), path.size());
}

void runCallAtPath(lua_State* state, int arguments, int results) {
    if (lua_pcall(state, arguments + 1, results, 0) == 0) return;
    std::string message = errorValueText(state, -1);
    if (lua_isstring(state, -1)) lua_pop(state, 1);
    throw Failure(message);
}

void resultTypeError(lua_State* state, LUATYPE expected, LUATYPE got) {
    throw Failure("Incorrect result type (" + typename_(state, expected) + " expected, got " +
                  typename_(state, got) + ")");
}

}  // namespace detail

}  // namespace qg::lua
