#include "base/console.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace qg {
namespace {
std::mutex consoleMutex;
}

void consoleWrite(std::string_view text) {
    std::lock_guard lock(consoleMutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void consoleLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    consoleWrite(line);
}

}  // namespace qg
