#pragma once
// The threads of the browser connections: each accepted connection is served
// on a thread of their own pool, which keeps a thread idle for a while for the
// next one. The thread that accepts a connection serves it, once it has handed
// the accepting on to another thread of the pool, so that the serving starts
// without a hand-over between threads. The owner ends them: finish() waits for
// them up to a deadline, interrupts the connections still open then, and joins
// the threads; a thread still busy after that is left to end with the process,
// so what it uses must be kept.
#include <chrono>
#include <functional>
#include <memory>

#include "http/tcp_stream.h"

namespace qg {

// A connection's work; it calls requestRead() once the request is read.
using ConnectionWork = std::function<void(TcpStream& stream, const std::function<void()>& requestRead)>;

class ConnectionThreads {
  public:
    ConnectionThreads();
    // Finishes with a limit of five seconds from now, unless finish() ran already.
    ~ConnectionThreads();
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;

    // Accepts connections on the listener until it is closed, each served on
    // the thread that accepted it, and waits until the accepting has ended. A
    // passing failure of the accept goes to the handler, and accepting goes on:
    // so does a connection whose accepting cannot be handed on (threads or
    // memory running short), which is closed and counts for nothing. Any other
    // failure ends the accepting and passes to the caller. Once finishing has
    // begun, a connection is closed at once instead.
    void acceptAndServe(TcpListener& listener, ConnectionWork work,
                        std::function<void(const AcceptFailure&)> passingFailure);

    // Interrupts the connections whose request has not been read yet: at a
    // stop, no new request is taken, while those being answered go on.
    void interruptReading();

    bool finish(std::chrono::steady_clock::time_point deadline);

    std::size_t running() const;

  private:
    struct Shared;
    struct Accepting;
    std::shared_ptr<Shared> shared_;
};

}  // namespace qg
