/*
 * Gives each of the five scripts its input globals and checks the shape of what it returns. Four
 * of them share runPageScript, which expects one text, the page; the intercept runner expects two.
 * Each run goes through run to run_lua_code, a failure from there is passed on unchanged, and a
 * script that ends normally with the wrong values becomes a failure here.
 */
#include "scripting/script_runners.h"

#include "base/literal.h"
#include "scripting/script_run.h"

namespace qg {
namespace {

// The file is looked up in the scripts folder of the settings. The kind must be a name that
// scriptKindNamed knows, or the run raises a Failure.
struct Runner {
    const char* file;
    const char* kind;
    const char* name;  // as the runner's own failure message names it
};

constexpr Runner processRunner{"process-page.lua", "process", "process"};
constexpr Runner printerRunner{"printer.lua", "printer", "printer"};
// The one runner whose kind differs from its name: the host functions are chosen by "whenever",
// while the failure message says "chat".
constexpr Runner chatRunner{"chat.lua", "whenever", "chat"};
constexpr Runner automateRunner{"automate.lua", "automate", "automate"};
constexpr Runner interceptRunner{"intercept.lua", "intercept", "intercept"};

// The traceback stays empty because the script ended without an error; the message prints the
// values instead, so that its author can see what came back.
ScriptFailure wrongValues(const Runner& runner, const ScriptValues& values) {
    return {std::string("Lua ") + runner.name + " call error, return values = " + printed(values), ""};
}

ScriptResult<ScriptValues> run(const Runner& runner, const RefType& ref, const ScriptInputs& inputs,
                               const ScriptSettings& settings) {
    // With the default folder the printer's path is "scripts/printer.lua", and this path also
    // appears in the failure messages of the run.
    return run_lua_code(runner.kind, settings.scriptsFolder + "/" + runner.file, ref, inputs, settings);
}

// The page runners: one value, a string or a number, is the page.
ScriptResult<std::string> runPageScript(const Runner& runner, const RefType& ref, const Uri& requestUri,
                                        const Uri& pageUri, const std::string& pageText,
                                        const FormParams& scriptParams, const ScriptSettings& settings) {
    // The names become the script's globals, and runLabel also looks up "path", "params" and
    // "text" by these names for the log, so renaming one changes both. The params travel as
    // printed text, the form that parseTableString reads back.
    ScriptInputs inputs{{"path", pageUri.path},
                        {"query", pageUri.query},
                        {"params", printed(scriptParams)},
                        {"requestpath", requestUri.path},
                        {"requestquery", requestUri.query},
                        {"text", pageText}};
    auto result = run(runner, ref, inputs, settings);
    if (auto* failure = std::get_if<ScriptFailure>(&result)) return std::move(*failure);
    auto& values = std::get<ScriptValues>(result);
    // The count must be exact. A script that returns 5 gives the page "5", but one that returns
    // nil gives a single absent value, and one that returns a page and nil gives two values; both
    // count as wrong.
    if (values.size() == 1 && values[0]) return std::move(*values[0]);
    return wrongValues(runner, values);
}

}  // namespace

ScriptResult<std::string> runProcessScript(const RefType& ref, const Uri& requestUri, const Uri& pageUri,
                                           const std::string& pageText, const FormParams& scriptParams,
                                           const ScriptSettings& settings) {
    return runPageScript(processRunner, ref, requestUri, pageUri, pageText, scriptParams, settings);
}

ScriptResult<std::string> runPrinterScript(const RefType& ref, const Uri& requestUri, const Uri& pageUri,
                                           const std::string& pageText, const FormParams& scriptParams,
                                           const ScriptSettings& settings) {
    return runPageScript(printerRunner, ref, requestUri, pageUri, pageText, scriptParams, settings);
}

ScriptResult<std::string> runChatScript(const RefType& ref, const Uri& requestUri, const Uri& pageUri,
                                        const std::string& pageText, const FormParams& scriptParams,
                                        const ScriptSettings& settings) {
    return runPageScript(chatRunner, ref, requestUri, pageUri, pageText, scriptParams, settings);
}

ScriptResult<std::string> runAutomateScript(const RefType& ref, const Uri& requestUri, const Uri& pageUri,
                                            const std::string& pageText, const FormParams& scriptParams,
                                            const ScriptSettings& settings) {
    return runPageScript(automateRunner, ref, requestUri, pageUri, pageText, scriptParams, settings);
}

// This script gets no "path" and no "text", since there is no page to hand it; the log label then
// says "no text". It gets the request type instead, and its params are those passed in by the
// caller.
ScriptResult<InterceptedPage> runInterceptScript(const RefType& ref, const Uri& requestUri,
                                                 const FormParams& params, const std::string& requestType,
                                                 const ScriptSettings& settings) {
    ScriptInputs inputs{{"requestpath", requestUri.path},
                        {"requestquery", requestUri.query},
                        {"params", printed(params)},
                        {"request_type", requestType}};
    auto result = run(interceptRunner, ref, inputs, settings);
    if (auto* failure = std::get_if<ScriptFailure>(&result)) return std::move(*failure);
    auto& values = std::get<ScriptValues>(result);
    // The order is fixed: first the page text, then its address. Both must be strings or numbers,
    // and a third value, even nil, makes the result wrong. The address is passed on unparsed.
    if (values.size() == 2 && values[0] && values[1])
        return InterceptedPage{std::move(*values[0]), std::move(*values[1])};
    return wrongValues(interceptRunner, values);
}

}  // namespace qg
