#pragma once
// The host functions of a script run: which ones a script of each kind gets, in
// which order they are registered, and the wrapper that gives a raw host
// function its script-log line and its failure handling. Every host function is
// a global of the run's state, bound to the run's context.
#include <optional>
#include <string>
#include <string_view>

#include "lua/types.h"
#include "scripting/host_context.h"

namespace qg {

// process-page.lua, printer.lua, chat.lua ("whenever"), automate.lua, intercept.lua.
enum class ScriptKind { process, printer, whenever, automate, intercept };

// The kind of that name, compared exactly; nothing for any other text.
std::optional<ScriptKind> scriptKindNamed(std::string_view name);

// Makes the raw body the run's global function of that name. A call that
// returns writes the script-log line "runluafunction <name>" and gives the
// body's results; a call whose body fails prints "lua error: " and the
// failure's text on the console (secrets masked) and raises the text as a Lua
// error.
void registerHostFunction(lua_State* state, const HostContext& context, const std::string& name,
                          HostBody body);

// The fourteen functions that every kind gets, then those of the kind, in
// their fixed order, each as the global of its name.
void registerHostFunctions(lua_State* state, const HostContext& context, ScriptKind kind);

// quillgate_debug_print: registered after a run's inputs, so that it hides an
// input of its name.
void registerDebugPrint(lua_State* state, const HostContext& context);

}  // namespace qg
