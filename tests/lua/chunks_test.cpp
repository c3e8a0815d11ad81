/*
 * Covers compiling Lua text from memory and from files, and dumping a function to bytes that load
 * again. Loading reports a syntax error as a status with the message on the stack, while a file
 * that cannot be read is a Failure.
 */
#include "lua/chunks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/failure.h"
#include "lua_fixture.h"

namespace qg::lua {
namespace {

using testing::LuaTest;
using ChunksTest = LuaTest;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ChunksTest, ASyntaxErrorIsNamedByTheTextOrByTheChunkName) {
    const std::string broken = "local x = = 1\nreturn x";
    // Status 3 is Lua's syntax error. Without a given name the chunk is called after its first
    // line, with dots for the rest.
    EXPECT_EQ(loadstring(L, broken), 3);
    EXPECT_TRUE(contains(tostring(L, -1), "[string \"local x = = 1...\"]:1:")) << tostring(L, -1);
    EXPECT_EQ(loadchunk(L, broken, "my chunk"), 3);
    EXPECT_TRUE(contains(tostring(L, -1), "[string \"my chunk\"]:1:")) << tostring(L, -1);
}

TEST_F(ChunksTest, OnlyLoadchunkTakesTheTextPastAZeroByte) {
    const std::string text("return 'a\0b'", 12);
    ASSERT_EQ(loadchunk(L, text, "zero"), 0);
    ASSERT_EQ(call(L, 0, 1), 0);
    EXPECT_EQ(tostring(L, -1), std::string("a\0b", 3));
    // Reading stops at the zero byte, leaving "return 'a" with its quote open.
    EXPECT_EQ(loadstring(L, text), 3) << "the text ends inside the string literal";
}

TEST_F(ChunksTest, ADumpedFunctionLoadsBackAndRunsTheSame) {
    run("return function(n) return n * 3 .. 'x' end");
    const std::string bytes = dump(L);
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.find('\0'), std::string::npos) << "precompiled chunks hold zero bytes";
    ASSERT_EQ(loadchunk(L, bytes, "dumped"), 0);
    pushinteger(L, 5);
    ASSERT_EQ(call(L, 1, 1), 0);
    EXPECT_EQ(tostring(L, -1), "15x");
}

// A native function has no Lua bytecode to write out. The empty result comes without an error, and
// the function stays on the stack.
TEST_F(ChunksTest, DumpOfANativeFunctionIsEmpty) {
    getglobal(L, "print");
    EXPECT_EQ(dump(L), "");
    EXPECT_EQ(gettop(L), 1);
}

TEST_F(ChunksTest, LoadfileCompilesTheFileUnderItsPath) {
    // The random part keeps test runs at the same time from sharing a file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("quillgate-loadfile-test-" + std::to_string(std::random_device{}()) + ".lua");
    // Binary mode keeps the line ends as written. The temporary stream closes at the end of the
    // statement, so the text is on disk before it is loaded.
    std::ofstream(path, std::ios::binary) << "return 'from file'\r\n-- a line end of either form\r\n";
    ASSERT_EQ(loadfile(L, path.string()), 0);
    ASSERT_EQ(call(L, 0, 1), 0);
    EXPECT_EQ(tostring(L, -1), "from file");
    std::ofstream(path, std::ios::binary) << "return +";
    EXPECT_EQ(loadfile(L, path.string()), 3);
    // Lua shortens a long chunk name at its end.
    EXPECT_TRUE(contains(tostring(L, -1), "[string \"" + path.string().substr(0, 20))) << tostring(L, -1);
    std::filesystem::remove(path);
    // With the file gone the failure is an exception and not a load status.
    EXPECT_THROW(loadfile(L, path.string()), Failure);
}

}  // namespace
}  // namespace qg::lua
