#pragma once
// One run of one of the player's script files, the single road by which the
// program runs Lua. Every run reads and compiles the file afresh in a fresh
// Lua state with the standard libraries (debug included), registers the host
// functions of its kind, sets the inputs as global strings, runs the whole file
// once as a chunk under an error handler that records a traceback, and closes
// the state however the run ends. Nothing survives from one run to the next.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scripting/script_runners.h"
#include "scripting/script_settings.h"
#include "session/ref_type.h"

namespace qg {

// (global name, text) in order; a later input of one name wins, and an input
// named like a host function hides it (all but quillgate_debug_print).
using ScriptInputs = std::vector<std::pair<std::string, std::string>>;

// What the chunk returned, in order: each value's text when it is a string or
// a number (in Lua's text form), absent otherwise.
using ScriptValues = std::vector<std::optional<std::string>>;

// A compile error gives ("error <status> loading code (<path>):\n<message>", "")
// and a run-time error ("error running code (<path>):\n<message>", traceback);
// both are shown on the console as they happen. A file that cannot be read,
// or a kind that is none of the five, is raised as a Failure.
ScriptResult<ScriptValues> run_lua_code(std::string_view kind, const std::string& scriptPath,
                                        const RefType& ref, const ScriptInputs& inputs,
                                        const ScriptSettings& settings = {});

}  // namespace qg
