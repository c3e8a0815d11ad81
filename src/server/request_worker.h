#pragma once
// A request worker: one thread that serves the requests of its channel one at a
// time, in the order they were queued, and puts each outcome (the answer, or
// the failure that the serving raised) into the request's reply box. The page
// worker and the chat worker are two of these.
#include <chrono>
#include <functional>
#include <memory>

#include "base/channel.h"
#include "base/ending_thread.h"
#include "pages/request_environment.h"

namespace qg {

using ReplySlot = ReplyBox<std::shared_ptr<Response>>;

struct RequestItem {
    Uri uri;
    OptionalForm params;
    RequestEnvironment env;
    std::shared_ptr<ReplySlot> reply;
};

using ServeFn = std::function<Response(const RequestItem&)>;

class RequestWorker {
  public:
    explicit RequestWorker(ServeFn serve);
    // Finishes with a limit of five seconds from now, unless finish() ran already.
    ~RequestWorker();
    RequestWorker(const RequestWorker&) = delete;
    RequestWorker& operator=(const RequestWorker&) = delete;

    // Queues the item. Once the worker is stopping, the item's box is filled
    // at once with the failure "the proxy is stopping".
    void submit(RequestItem item);

    // Takes no more items and fails those still queued at once; the request
    // under way goes on. Does not wait.
    void stop();
    // stop(), then waits until the request under way has ended or the deadline
    // has passed; a thread still busy then is left to end with the process.
    bool finish(std::chrono::steady_clock::time_point deadline);

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    EndingThread thread_;
};

// The page worker's serving: the request's line in files-downloaded.txt and its
// start in the timing log, then the handler, timed as
// "** total to create response: " and the URI; all logged through the server's
// log-only record.
ServeFn pageServing(RequestHandler handler, RefType serverLog);

// The chat worker's serving: the handler alone, with no logging of its own.
ServeFn chatServing(RequestHandler handler);

}  // namespace qg
