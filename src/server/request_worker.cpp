#include "server/request_worker.h"

#include "logs/text_log.h"

namespace qg {

RequestWorker::RequestWorker(ServeFn serve)
    : serve_(std::make_shared<const ServeFn>(std::move(serve))), turns_("the proxy is stopping") {}

RequestWorker::~RequestWorker() { finish(std::chrono::steady_clock::now() + std::chrono::seconds(5)); }

Response RequestWorker::serve(const RequestItem& item) const {
    return turns_.run([serve = serve_, &item] { return (*serve)(item); });
}

std::size_t RequestWorker::waiting() const { return turns_.waiting(); }

void RequestWorker::stop() { turns_.stop(); }

bool RequestWorker::finish(std::chrono::steady_clock::time_point deadline) { return turns_.finish(deadline); }

ServeFn pageServing(RequestHandler handler, RefType serverLog) {
    return [handler = std::move(handler), serverLog = std::move(serverLog)](const RequestItem& item) {
        logRetrievedFile(serverLog, "proxy:" + item.uri.toString(), item.params);
        logTime(serverLog, "request", item.uri);
        return logTimeInterval(serverLog, "** total to create response: " + loggedForm(item.uri),
                               [&] { return handler(item.uri, item.params, item.env); });
    };
}

ServeFn chatServing(RequestHandler handler) {
    return [handler = std::move(handler)](const RequestItem& item) {
        return handler(item.uri, item.params, item.env);
    };
}

}  // namespace qg
