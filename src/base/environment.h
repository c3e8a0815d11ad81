#pragma once
// The process's environment, read afresh at every call: nothing is cached.
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qg {

// The value of the first environment entry whose name equals the name exactly;
// a variable set to the empty text gives the empty text.
inline std::optional<std::string> getEnvironmentSetting(std::string_view name) {
    return platform::environmentVariable(name);
}

}  // namespace qg
