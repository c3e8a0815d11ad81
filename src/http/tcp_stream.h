#pragma once
// TCP connections as buffered byte streams: outgoing ones, and those that the
// loopback listener accepts. A stream owns its socket and its destructor closes
// it. One thread uses a stream at a time; only interrupt() may come from another.
// Every socket is IPv4 with keep-alive on; writes never raise SIGPIPE.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace qg {

// How long a stream waits: for a connection to be set up, and for the next
// byte to arrive or for the peer to take what is written; and, for a request
// sent to a server, for the whole answer, so that a server that drips a byte
// now and then cannot hold the request forever.
struct StreamLimits {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds silence{60'000};
    std::chrono::milliseconds answer{60'000};
};

// A failure of the socket while reading or writing. The kind tells a peer that
// closed or reset the connection apart from a time limit, a line too long, and
// everything else.
class StreamFailure : public Failure {
  public:
    enum class Kind { closed, reset, timeout, tooLong, other };
    StreamFailure(Kind kind, const std::string& text) : Failure(text), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

class TcpStream {
  public:
    ~TcpStream();
    TcpStream(TcpStream&&) noexcept;
    TcpStream& operator=(TcpStream&&) noexcept;

    // The bytes up to and including the next line feed; at the end of the input
    // the bytes before it, or nothing when none are left. A line that grows past
    // maxLength without a line feed is a StreamFailure of kind tooLong.
    std::optional<std::string> readLine(std::size_t maxLength);
    // Appends up to count bytes to out, fewer only when the input ends first;
    // gives the number appended. Memory grows with what arrives, not with count.
    std::size_t read(std::size_t count, std::string& out);
    // Appends everything up to the end of the input.
    void readToEnd(std::string& out);

    // Writes all the bytes, the pieces in order, in one go where it can.
    void write(std::string_view bytes);
    void write(std::string_view head, std::string_view body);

    // From now on reading and writing fail, as a timeout, once the answer
    // limit has passed: the request about to be written must be answered by then.
    void startAnswerClock();

    // Whether the stream can still carry a request: the peer has neither closed
    // nor reset it, and nothing has arrived unasked. Does not wait.
    bool isIdle();

    // Closes now; a closed stream fails every further operation. Idempotent.
    void close();
    // Ends our sending, then reads and drops what the peer still sends until it
    // closes (at most for the limit), then closes: the peer gets the whole answer
    // even when it sent bytes that were never read.
    void closeGracefully(std::chrono::milliseconds limit = std::chrono::milliseconds{2'000});
    // Closes at once, discarding what is unsent: the peer sees a reset.
    void abort();
    // Safe from any thread while the stream exists: the operation under way, or
    // the next one, fails, and the socket is closed.
    void interrupt();

  private:
    struct Impl;
    friend TcpStream connectTcp(const std::string&, std::uint16_t, StreamLimits);
    friend class TcpListener;
    explicit TcpStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Connects to the host (a dotted IPv4 address, or a name looked up for its
// first IPv4 address) within the connect limit. A failed lookup is the Failure
// "openTCPConnection: host lookup failure for " and the host in quotes.
TcpStream connectTcp(const std::string& host, std::uint16_t port, StreamLimits limits = {});

// Why accept() failed. A passing failure (an aborted connection, descriptors or
// memory running short) leaves the listener usable; any other ends it.
class AcceptFailure : public Failure {
  public:
    AcceptFailure(bool passing, const std::string& text) : Failure(text), passing_(passing) {}
    bool passing() const { return passing_; }

  private:
    bool passing_;
};

// Listens on 127.0.0.1 (IPv4; address reuse on, or on Windows exclusive use of
// the port, so that no other program can bind it). The listener must outlive the
// thread that calls accept(); close() may come from any thread.
class TcpListener {
  public:
    // Port 0 takes a free port. A port that cannot be bound is a Failure.
    explicit TcpListener(std::uint16_t port, StreamLimits acceptedLimits = {});
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    std::uint16_t port() const;

    // Waits for the next connection; nothing once close() has been called.
    // A failed accept raises AcceptFailure.
    std::optional<TcpStream> accept();
    // Ends a waiting accept() and every later one.
    void close();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qg
