#pragma once
// The five script runners: each runs one of the player's scripts as a single
// chunk in a fresh Lua state, with the host functions of its kind, and gives the
// chunk's result or a failure pair. A missing or unreadable script file is not a
// failure pair: it is raised as a Failure to the caller. The settings name the
// scripts folder (default "scripts"), the data cache and the clock of the log.
#include <string>
#include <variant>

#include "base/form.h"
#include "base/uri.h"
#include "scripting/script_settings.h"
#include "session/ref_type.h"

namespace qg {

// A failed run: the message and the traceback that the error handler recorded
// (empty when the script did not run or returned the wrong values).
struct ScriptFailure {
    std::string message;
    std::string traceback;

    // The failure as the console and the red boxes show it: the message, a line break, the traceback.
    std::string shown() const { return message + "\n" + traceback; }
};

template <class T>
using ScriptResult = std::variant<T, ScriptFailure>;

ScriptResult<std::string> runProcessScript(const RefType& ref, const Uri& requestUri, const Uri& pageUri,
                                           const std::string& pageText, const FormParams& scriptParams,
                                           const ScriptSettings& settings = {});
ScriptResult<std::string> runPrinterScript(const RefType& ref, const Uri& requestUri, const Uri& pageUri,
                                           const std::string& pageText, const FormParams& scriptParams,
                                           const ScriptSettings& settings = {});
ScriptResult<std::string> runChatScript(const RefType& ref, const Uri& requestUri, const Uri& pageUri,
                                        const std::string& pageText, const FormParams& scriptParams,
                                        const ScriptSettings& settings = {});
ScriptResult<std::string> runAutomateScript(const RefType& ref, const Uri& requestUri, const Uri& pageUri,
                                            const std::string& pageText, const FormParams& scriptParams,
                                            const ScriptSettings& settings = {});

// intercept.lua's two texts: the page, and the address it came from, which is
// read as a URI only where it is first used (a text that is not one fails there).
struct InterceptedPage {
    std::string text;
    std::string uriText;
};

ScriptResult<InterceptedPage> runInterceptScript(const RefType& ref, const Uri& requestUri,
                                                 const FormParams& params, const std::string& requestType,
                                                 const ScriptSettings& settings = {});

}  // namespace qg
