/*
 * Serves one request at a time on the caller's own thread: serve() waits in the shared turns and
 * runs answer() when its turn comes, and stopping or finishing acts on those same turns.
 */
#include "server/request_worker.h"

#include "logs/text_log.h"

namespace qg {

RequestWorker::RequestWorker(RequestHandler handler, std::optional<RefType> serverLog)
    : serving_(std::make_shared<const Serving>(Serving{std::move(handler), std::move(serverLog)})),
      turns_("the proxy is stopping") {}

RequestWorker::~RequestWorker() { finish(std::chrono::steady_clock::now() + std::chrono::seconds(5)); }

Response RequestWorker::serve(const RequestItem& item) const {
    // The lambda holds its own reference to the serving, so the handler and log record stay alive
    // for a request that outlasts the worker. The item is only borrowed, which holds because the
    // caller waits here for the response.
    return turns_.run([serving = serving_, &item] { return serving->answer(item); });
}

std::size_t RequestWorker::waiting() const { return turns_.waiting(); }

void RequestWorker::stop() { turns_.stop(); }

bool RequestWorker::finish(std::chrono::steady_clock::time_point deadline) { return turns_.finish(deadline); }

Response RequestWorker::Serving::answer(const RequestItem& item) const {
    if (!serverLog) return handler(item.uri, item.params, item.env);
    logRetrievedFile(*serverLog, "proxy:" + item.uri.toString(), item.params);
    logTime(*serverLog, "request", item.uri);
    return logTimeInterval(*serverLog, "** total to create response: " + loggedForm(item.uri),
                           [&] { return handler(item.uri, item.params, item.env); });
}

}  // namespace qg
