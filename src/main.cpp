// The program's start: it warns when the player's page script is missing, runs
// the proxy server on the port of QUILLGATE_PORT (default 18481) with the page
// handler and the chat handler, and reports how the server ended. It exits with
// status 1 after a failure and 130 after an interruption.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/console.h"
#include "base/environment.h"
#include "base/failure.h"
#include "pages/chat_handler.h"
#include "pages/request_handler.h"
#include "platform/platform.h"
#include "server/proxy_server.h"

namespace {

constexpr int failedStatus = 1;
constexpr int interruptedStatus = 130;

void announceStart() {
    std::error_code ignored;
    if (std::filesystem::is_regular_file("scripts/process-page.lua", ignored)) {
        qg::consoleLine("Starting...");
        return;
    }
    qg::consoleLine("WARNING: Trying to start without required files in the \"scripts\" directory.");
    qg::consoleLine("         Did you unzip the files correctly?");
}

// Threads that outlived the stop's time limit may still be running, so the
// program ends here without running the destructors of what they use.
[[noreturn]] void finish(int status) {
    qg::consoleLine("Done! (main finished)");
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// Every browser connection holds descriptors; running short of them would fail
// connections and lose log lines, while a limit that stays low harms nothing else.
void allowManyConnections() {
    try {
        qg::platform::raiseDescriptorLimit();
    } catch (const std::system_error& e) {
        qg::consoleLine(std::string("descriptor limit: ") + e.what());
    }
}

[[noreturn]] void serve() {
    announceStart();
    allowManyConnections();
    int status = failedStatus;
    try {
        qg::ServerOptions options;
        options.port = qg::readPort(qg::getEnvironmentSetting("QUILLGATE_PORT"));
        qg::runproxyserver(qg::makeProxyHandler(), qg::chatHandler, std::move(options));
    } catch (const qg::Interrupted& e) {
        qg::consoleLine("mainError: " + qg::failureText(e));
        status = interruptedStatus;
    } catch (const std::exception& e) {
        qg::consoleLine("mainError: " + qg::failureText(e));
    }
    finish(status);
}

}  // namespace

int main() {
    qg::platform::tuneAllocator();
    try {
        qg::platform::platformSocketInit([] { serve(); });
    } catch (const std::exception& e) {
        qg::consoleLine("mainError: " + qg::failureText(e));
    }
    finish(failedStatus);
}
