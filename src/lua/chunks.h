#pragma once
// Compiling text into a chunk, and a function back into text. A load leaves the
// compiled chunk on top (status 0) or Lua's message (3 for a syntax error, 4 for
// memory); it never fails on the host, except loadfile for a file it cannot read.
#include <string>

#include "lua/api_types.h"

namespace qg::lua {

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

}  // namespace qg::lua
