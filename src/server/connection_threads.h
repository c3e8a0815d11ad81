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
#include <mutex>

#include "http/tcp_stream.h"

namespace qg {

// A browser connection as its work sees it: the stream, and the mark that its
// request has been read. Until the work marks it, a stop interrupts the
// connection (ConnectionThreads::interruptReading); once marked, it is left to
// be answered.
class BrowserConnection {
  public:
    BrowserConnection(TcpStream& stream, std::mutex& mutex, bool& reading)
        : stream(stream), mutex_(mutex), reading_(reading) {}

    TcpStream& stream;

    void markRequestRead() {
        std::lock_guard lock(mutex_);
        reading_ = false;
    }

  private:
    std::mutex& mutex_;
    bool& reading_;  // under mutex_
};

// A connection's work: it serves the connection and marks its request read.
using ConnectionWork = std::function<void(BrowserConnection& connection)>;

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
