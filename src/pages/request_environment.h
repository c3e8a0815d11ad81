#pragma once
// What the connection hands a worker with each request, the one shape of the
// two request handlers (the page handler and the chat handler), and the record
// that both build from it.
#include <functional>
#include <memory>

#include "base/background_tasks.h"
#include "http/message.h"
#include "logs/page_load_worker.h"
#include "session/ref_type.h"

namespace qg {

// The request's link to the game server, its game session's shared data, the
// log channel, and the two task runners that the server owns and drains at its
// end: the page-load log and the short background tasks.
struct RequestEnvironment {
    ConnectionType connection;
    SessionDataType sessionData;
    LogChannel logChannel;
    std::shared_ptr<PageLoadWorker> pageLoads;
    std::shared_ptr<BackgroundTasks> tasks;
};

// (request URI, form parameters, environment) to the answer for the browser.
// A failure passes through the worker to the connection, which answers it.
using RequestHandler =
    std::function<Response(const Uri& requestUri, const OptionalForm& params, const RequestEnvironment& env)>;

// A record of the request's connection, its session's data and the log
// channel, with a state holder without state; each handler adds its own fetch
// and status operations.
RefType recordOf(const RequestEnvironment& env);

}  // namespace qg
