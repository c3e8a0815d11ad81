/*
 * Turns text into compiled Lua chunks and a compiled function back into bytes. loadfile reads the
 * whole file into memory and passes it to loadchunk, where lua_load pulls the text through
 * readChunk; dump goes the other way, with lua_dump pushing pieces into writeChunk. Both callbacks
 * find their data through the void pointer, which leads to a local object of the calling function
 * that outlives the library call.
 */
#include "lua/chunks.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <lua.hpp>
#include <memory>
#include <string_view>

#include "base/failure.h"
#include "platform/platform.h"

namespace qg::lua {
namespace {

// Hands the whole text to the library in one piece.
struct ChunkReader {
    std::string_view text;
    bool given = false;
};

const char* readChunk(lua_State*, void* data, std::size_t* size) {
    auto* reader = static_cast<ChunkReader*>(data);
    // The library keeps asking until it gets null or size 0, so the second call must end the text.
    // Empty text already ends at the first call, its size being 0.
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
        // Kept rather than thrown on, because a C++ exception must not unwind through the
        // library's own frames.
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
    // fread gives 0 at the end of the file and on an error alike; without this test a partly read
    // file would pass for a whole one.
    if (std::ferror(file.get())) throw Failure("cannot read " + path + ": " + platform::errorText(errno));
    return text;
}

}  // namespace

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

}  // namespace qg::lua
