#pragma once
// The two page passes alone: process-page.lua and then printer.lua on a page,
// each run as the proxy runs a script (a fresh Lua state with the standard
// libraries, the file loaded, the page in the global "text", one result) but
// without the proxy's host functions, state or logs.
#include <string>
#include <vector>

namespace bench {

// The milliseconds of both passes, one per round. A Failure when a script
// fails or the second pass does not give the page back as it was.
std::vector<double> timeLuaPasses(const std::string& scriptsFolder, const std::string& page, int rounds);

}  // namespace bench
