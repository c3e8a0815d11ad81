#pragma once
// The threads of the browser connections: each accepted connection is served
// on a thread of their own pool, which keeps a thread idle for a while for the
// next one. The owner ends them: finish() waits for them up to a deadline,
// interrupts the connections still open then, and joins the threads; a thread
// still busy after that is left to end with the process, so what it uses must
// be kept.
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

    // Starts the connection's thread; once finishing has begun, the stream is
    // closed at once instead. A thread that cannot be started (threads or
    // memory running short) closes the stream, counts for nothing, and is a
    // passing AcceptFailure: the next connection may well get one.
    void start(TcpStream stream, ConnectionWork work);

    // Interrupts the connections whose request has not been read yet: at a
    // stop, no new request is taken, while those being answered go on.
    void interruptReading();

    bool finish(std::chrono::steady_clock::time_point deadline);

    std::size_t running() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace qg
