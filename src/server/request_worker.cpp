#include "server/request_worker.h"

#include <mutex>

#include "base/failure.h"
#include "logs/text_log.h"

namespace qg {

struct RequestWorker::Shared {
    explicit Shared(ServeFn serve) : serve(std::move(serve)) {}

    const ServeFn serve;
    Channel<RequestItem> items;
    std::mutex mutex;
    bool stopping = false;  // under mutex

    bool isStopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void run() {
        while (auto item = items.take()) {
            if (isStopping()) {
                failStopping(*item);
                continue;
            }
            try {
                item->reply->fill(std::make_shared<Response>(serve(*item)));
            } catch (...) {
                item->reply->fail(std::current_exception());
            }
        }
    }

    static void failStopping(RequestItem& item) {
        item.reply->fail(std::make_exception_ptr(Failure("the proxy is stopping")));
    }
};

RequestWorker::RequestWorker(ServeFn serve)
    : shared_(std::make_shared<Shared>(std::move(serve))), thread_([shared = shared_] { shared->run(); }) {}

RequestWorker::~RequestWorker() { finish(std::chrono::steady_clock::now() + std::chrono::seconds(5)); }

void RequestWorker::submit(RequestItem item) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) {
        Shared::failStopping(item);
        return;
    }
    shared_->items.put(std::move(item));
}

void RequestWorker::stop() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->items.close();
    // Their browsers are answered now, not when the request under way ends.
    for (RequestItem& item : shared_->items.takeAll()) Shared::failStopping(item);
}

bool RequestWorker::finish(std::chrono::steady_clock::time_point deadline) {
    stop();
    return thread_.finish(deadline);
}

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
