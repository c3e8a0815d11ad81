/*
 * Times two Lua scripts chained on one page, the second receiving the first one's result. Each run
 * builds its own state, so no global survives from one script or round to the next, and the time
 * includes creating the state and loading the file.
 */
#include "lua_passes.h"

#include <chrono>

#include "base/failure.h"
#include "lua/api.h"
#include "lua/state.h"

namespace bench {
namespace {

std::string runPass(const std::string& script, const std::string& text) {
    qg::lua::LuaState state = qg::lua::newstate();
    lua_State* L = state.get();
    qg::lua::openlibs(L);
    qg::lua::pushstring(L, text);
    qg::lua::setglobal(L, "text");
    // On success the top of the stack is the single result; on failure of either call it is the
    // error message, so index -1 serves both cases.
    if (qg::lua::loadfile(L, script) != 0 || qg::lua::pcall(L, 0, 1, 0) != 0)
        throw qg::Failure(script + ": " + qg::lua::tostring(L, -1));
    return qg::lua::tostring(L, -1);
}

}  // namespace

std::vector<double> timeLuaPasses(const std::string& scriptsFolder, const std::string& page, int rounds) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        std::string processed = runPass(scriptsFolder + "/process-page.lua", page);
        std::string printed = runPass(scriptsFolder + "/printer.lua", processed);
        std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        // A changed intermediate page is required too, since two scripts that did nothing would
        // also give the page back.
        if (printed != page || processed == page)
            throw qg::Failure("the passes do not change the page and give it back");
        times.push_back(elapsed.count());
    }
    return times;
}

}  // namespace bench
