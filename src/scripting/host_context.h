#pragma once
// What every host function of one script run works with: the request the run
// belongs to and the run's settings. Both outlive the run's Lua state, which
// holds the only references to a context.
#include <string>
#include <utility>

#include "logs/text_log.h"
#include "lua/types.h"
#include "scripting/script_settings.h"
#include "session/ref_type.h"

namespace qg {

struct HostContext {
    const RefType& ref;
    const ScriptSettings& settings;
};

// A raw host function's body: it reads its arguments from the stack (1 to n),
// pushes its results and gives their count. A failure is raised as a
// std::exception; the wrapper that registered it reports it (host_functions.h).
using HostBody = int (*)(lua_State* state, const HostContext& context);

// Runs the work and gives its result; then its line, "[%8.1fms] " + label, goes
// to the script log (lua_log_line, logs/text_log.h), timed by the run's clock.
// A failure of the work passes on and writes no line.
template <class F>
decltype(auto) timed(const HostContext& context, std::string label, F&& work) {
    return lua_log_line(context.ref, std::move(label), std::forward<F>(work), context.settings.clock);
}

// The same line for a moment of the run, with no work to time.
inline void timed(const HostContext& context, std::string label) {
    timed(context, std::move(label), [] {});
}

}  // namespace qg
