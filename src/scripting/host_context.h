#pragma once
// What every host function of one script run works with: the request the run
// belongs to and the run's settings. Both outlive the run's Lua state, which
// holds the only references to a context.
#include <string>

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

}  // namespace qg
