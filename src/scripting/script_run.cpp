/*
 * Runs a script file in a Lua state of its own and turns what it leaves on the stack into C++
 * strings before the state closes. The steps depend on their order: host functions, then inputs,
 * then the debug print, each later global hiding an earlier one of its name, and last the
 * traceback recorder, the chunk and the call. The stack layout is shared knowledge: the recorder
 * sits in slot 1, and results or the error value begin at slot 2.
 */
#include "scripting/script_run.h"

#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"
#include "logs/text_log.h"
#include "lua/api.h"
#include "lua/state.h"
#include "scripting/host_functions.h"
#include "scripting/masked_text.h"
#include "storage/atomic_file.h"

namespace qg {
namespace {

// The search runs to the end so that the last input of a name wins, as it does when the inputs are
// set as globals. The label therefore describes the values the script sees.
const std::string* inputNamed(const ScriptInputs& inputs, std::string_view name) {
    const std::string* found = nullptr;
    for (const auto& [inputName, value] : inputs)
        if (inputName == name) found = &value;
    return found;
}

// "run_lua_code:scripts/printer.lua [Just "/main.php", param length 2, text length 5120]"
std::string runLabel(const std::string& scriptPath, const ScriptInputs& inputs) {
    const std::string* path = inputNamed(inputs, "path");
    const std::string* params = inputNamed(inputs, "params");
    const std::string* text = inputNamed(inputs, "text");
    std::string label = "run_lua_code:" + scriptPath + " [" +
                        printed(path ? std::optional<std::string>(*path) : std::nullopt) + ", param length " +
                        std::to_string(params ? params->size() : 0);
    return label + (text ? ", text length " + std::to_string(text->size()) + "]" : ", no text]");
}

void logRunStart(const RefType& ref, const std::string& scriptPath, const ScriptInputs& inputs,
                 const ScriptSettings& settings) {
    // A log line that cannot be written is reported on the console and does not stop the run.
    try {
        timed(HostContext{ref, settings}, runLabel(scriptPath, inputs));
    } catch (const std::exception& e) {
        consoleLine("run_lua_code error: " + failureText(e));
    }
}

std::string readScript(const std::string& scriptPath) {
    auto text = readFileIfPresent(scriptPath);
    if (!text) throw Failure("cannot open " + scriptPath + ": there is no such file");
    return std::move(*text);
}

// A script may raise any value; one that is neither string nor number is named by its type.
std::string valueText(lua_State* state, int index) {
    // Lua's isstring is true for numbers as well, so error(42) gives the text "42", while a table
    // or nil goes to the line below.
    if (lua::isstring(state, index)) return lua::tostring(state, index);
    return "(error object is a " + lua::typename_(state, lua::ltype(state, index)) + " value)";
}

ScriptFailure loadFailure(lua_State* state, int status, const std::string& scriptPath) {
    consoleLine("luaload error!");
    consoleLine("luaload error, top = " + std::to_string(lua::gettop(state)));
    std::string message = valueText(state, -1);
    consoleLine("luaload error: " + maskSecretsInText(message));
    // The console shows the message masked; the returned failure carries it as Lua gave it. The
    // traceback is empty because no code of the script has run.
    return {"error " + std::to_string(status) + " loading code (" + scriptPath + "):\n" + message, ""};
}

ScriptFailure runFailure(lua_State* state, const std::string& scriptPath) {
    consoleLine("lua error!");
    consoleLine("lua error, top = " + std::to_string(lua::gettop(state)));
    std::string message = valueText(state, -1);
    consoleLine("lua error: " + maskSecretsInText(message));
    // Read raw, so that no metamethod the script put on the globals runs outside a protected call.
    lua::pushstring(state, "quillgate_debug_traceback");
    lua::rawget(state, lua::globalsindex);
    // After a failed call slot 1 holds the recorder and slot 2 the error value, so the recorded
    // traceback lands in slot 3. A script may have overwritten this global, so a value that is not
    // text counts as no traceback.
    std::string traceback = lua::isstring(state, 3) ? lua::tostring(state, 3) : "";
    consoleLine("traceback: " + maskSecretsInText(traceback));
    return {"error running code (" + scriptPath + "):\n" + message, traceback};
}

ScriptValues results(lua_State* state) {
    ScriptValues values;
    // Slot 1 is the recorder, so a chunk that returns nothing gives an empty list. For return "a",
    // nil, 3 the slots 2 to 4 give "a", an absent value and "3".
    for (int i = 2, top = lua::gettop(state); i <= top; ++i)
        values.push_back(lua::isstring(state, i) ? std::optional(lua::tostring(state, i)) : std::nullopt);
    return values;
}

}  // namespace

ScriptResult<ScriptValues> run_lua_code(std::string_view kind, const std::string& scriptPath,
                                        const RefType& ref, const ScriptInputs& inputs,
                                        const ScriptSettings& settings) {
    logRunStart(ref, scriptPath, inputs, settings);
    std::string script = readScript(scriptPath);
    // The context outlives the state: finalizers that run while it closes may call host functions.
    HostContext context{ref, settings};
    // The owner closes the state on each way out, exceptions included.
    lua::LuaState owner = lua::newstateWithOwnMemory();
    lua_State* state = owner.get();
    lua::openlibs(state);

    auto scriptKind = scriptKindNamed(kind);
    if (!scriptKind) throw Failure("unknown script kind " + printed(kind));
    registerHostFunctions(state, context, *scriptKind);
    for (const auto& [name, value] : inputs) {
        lua::pushstring(state, value);
        lua::setglobal(state, name);
    }
    registerDebugPrint(state, context);

    // This must be the first value left on the stack, because the pcall below names slot 1 as its
    // error handler. A registration step that left something behind would shift it.
    lua::pushtracebackrecorder(state, "quillgate_debug_traceback");

    // On success the compiled chunk lies in slot 2; on failure the message lies there, where
    // loadFailure reads it from the top.
    if (int status = lua::loadstring(state, script); status != 0)
        return loadFailure(state, status, scriptPath);
    if (lua::pcall(state, 0, lua::multret, 1) != 0) return runFailure(state, scriptPath);
    return results(state);
}

}  // namespace qg
