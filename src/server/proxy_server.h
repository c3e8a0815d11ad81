#pragma once
// The proxy server: the log runner, the loopback listener, the page worker and
// the chat worker, the game sessions, the sessions database and the database
// writers, and the start-up task that updates the data files and then opens
// the browser. Until that update has finished every browser connection is
// answered with status 503; afterwards each connection gets a thread of its
// own. The server runs until it fails or is interrupted, and then stops
// accepting, lets the queued page-load logs, database actions, background
// tasks and log lines finish (within a time limit), and leaves by raising.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "http/connection_channel.h"
#include "pages/page_road.h"

namespace qg {

// How the server ended when the console interrupted it (Ctrl+C, SIGTERM, the
// console being closed).
class Interrupted : public Failure {
  public:
    Interrupted() : Failure("interrupted") {}
};

inline constexpr std::uint16_t defaultPort = 18481;

// The port of the QUILLGATE_PORT text: a whole number from 1 to 65535, else a
// Failure; the default port when there is no text.
std::uint16_t readPort(const std::optional<std::string>& text);

struct ServerOptions {
    // The port to listen on; 0 takes a free one, which the browser is then opened on.
    std::uint16_t port = defaultPort;
    // The start-up task: the data-file update, and the browser on the port listened
    // on. The update is given the task's stop token, which the stop sets; the
    // browser is not opened once it is set.
    std::function<void(std::stop_token)> startupUpdate;  // the real data-file update when empty
    std::function<void(std::uint16_t)> openBrowser;      // the platform's when empty
    // How the server learns of an interruption; the platform's when empty.
    std::function<void(std::function<void()>)> onInterrupt;
    // The text logs' folder (the working directory when empty).
    std::string logFolder;
    ChannelSettings channels;
    // The stop: how long in all, and how much of it the requests under way get.
    std::chrono::milliseconds stopLimit{5000};
    std::chrono::milliseconds requestGrace{2000};
    // After an accept that failed in passing, before the next one.
    std::chrono::milliseconds acceptPause{50};
};

// Serves until the end; leaves by raising Interrupted or the failure that ended it.
[[noreturn]] void runproxyserver(RequestHandler pageHandler, RequestHandler chatHandler,
                                 ServerOptions options = {});

// The answer while the data files are loading.
Response loadingAnswer();

}  // namespace qg
