#pragma once
// A request worker: serves the requests given to it one at a time, in the
// order they came. Each is served on the thread of the connection that brought
// it, at its turn, while the connections behind it wait for theirs; a worker
// thread fed by a queue would serve them in the same order, at the cost of two
// hand-overs between threads for every request. The page worker and the chat
// worker are two of these.
#include <chrono>
#include <memory>
#include <optional>

#include "base/turns.h"
#include "pages/page_road.h"

namespace qg {

struct RequestItem {
    Uri uri;
    OptionalForm params;
    RequestEnvironment env;
};

class RequestWorker {
  public:
    // Serves with the handler. Given the server's log-only record, as the page
    // worker is, it logs each request through it: the request's line in
    // files-downloaded.txt and its start in the timing log, then the handler
    // timed as "** total to create response: " and the URI. Without one, as the
    // chat worker is, it runs the handler alone, with no logging of its own.
    explicit RequestWorker(RequestHandler handler, std::optional<RefType> serverLog = std::nullopt);
    // Finishes with a limit of five seconds from now, unless finish() ran already.
    ~RequestWorker();
    RequestWorker(const RequestWorker&) = delete;
    RequestWorker& operator=(const RequestWorker&) = delete;

    // Waits for the item's turn and serves it on this thread; a failure of the
    // serving passes to the caller. Once the worker is stopping, fails at once
    // with "the proxy is stopping".
    Response serve(const RequestItem& item) const;

    // How many requests wait for their turn now.
    std::size_t waiting() const;

    // Serves no more items: those waiting for their turn fail at once, and so
    // does every later one; the request under way goes on. Does not wait.
    void stop();
    // stop(), then waits until the request under way has ended or the deadline
    // has passed, and says whether it ended; one still busy then goes on.
    bool finish(std::chrono::steady_clock::time_point deadline);

  private:
    struct Serving {
        RequestHandler handler;
        std::optional<RefType> serverLog;
        Response answer(const RequestItem& item) const;
    };
    // Shared with the serving under way, which may outlast the worker.
    std::shared_ptr<const Serving> serving_;
    Turns turns_;
};

}  // namespace qg
