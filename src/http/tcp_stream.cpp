// The only place that talks to the socket library. Every operation runs as an
// asynchronous one on the stream's own io_context for at most its time limit,
// so that a silent peer ends in a timeout and interrupt() can come from any thread.
#include "http/tcp_stream.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "base/literal.h"
#include "platform/platform.h"

namespace qg {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
using std::chrono::milliseconds;

namespace {

constexpr std::size_t readChunk = 64 * 1024;

std::string describeLimit(milliseconds limit) { return std::to_string(limit.count()) + " ms"; }

[[noreturn]] void failStream(const error_code& ec, bool interrupted) {
    using Kind = StreamFailure::Kind;
    if (interrupted) throw StreamFailure(Kind::other, "the connection was interrupted");
    if (ec == asio::error::eof) throw StreamFailure(Kind::closed, "the connection was closed");
    if (ec == asio::error::connection_reset || ec == asio::error::connection_aborted ||
        ec == asio::error::broken_pipe)
        throw StreamFailure(Kind::reset, "the connection was reset");
    if (ec == asio::error::bad_descriptor) throw StreamFailure(Kind::other, "the connection is closed");
    throw StreamFailure(Kind::other, ec.message());
}

// Runs one asynchronous operation on the context, for at most the limit. Gives
// its error code; asio::error::timed_out when the limit ran out.
template <class Start>
error_code runFor(asio::io_context& io, tcp::socket& socket, milliseconds limit, std::size_t& bytes,
                  Start start) {
    error_code result = asio::error::would_block;
    io.restart();
    start([&](const error_code& ec, std::size_t n = 0) {
        result = ec;
        bytes = n;
    });
    io.run_for(limit);
    if (result == asio::error::would_block) {
        error_code ignored;
        socket.cancel(ignored);
        io.restart();
        io.run();
        if (result == asio::error::operation_aborted || result == asio::error::would_block)
            return asio::error::timed_out;
    }
    return result;
}

// Opens an IPv4 stream socket, or a listening one, with keep-alive on; one
// whose keep-alive cannot be set is closed again.
template <class Socket>
error_code newTCPSocket(Socket& socket) {
    error_code ec;
    socket.open(tcp::v4(), ec);
    if (!ec) socket.set_option(asio::socket_base::keep_alive(true), ec);
    if (ec) {
        error_code ignored;
        socket.close(ignored);
    }
    return ec;
}

}  // namespace

struct TcpStream::Impl {
    explicit Impl(StreamLimits limits) : limits(limits) {}

    asio::io_context io;
    tcp::socket socket{io};
    StreamLimits limits;
    std::string buffer;  // bytes read ahead: the unread ones start at `start`
    std::size_t start = 0;
    bool ended = false;  // the peer has closed its side: nothing more can arrive
    std::atomic<bool> interrupted{false};
    std::optional<std::chrono::steady_clock::time_point> answerDeadline;

    std::size_t unread() const { return buffer.size() - start; }

    void checkUsable() const {
        if (interrupted) throw StreamFailure(StreamFailure::Kind::other, "the connection was interrupted");
    }

    [[noreturn]] void failLateAnswer() const {
        throw StreamFailure(StreamFailure::Kind::timeout,
                            "the answer took longer than " + describeLimit(limits.answer));
    }

    // An operation's own limit, cut to what is left of the answer's time.
    milliseconds within(milliseconds limit) const {
        if (!answerDeadline) return limit;
        auto left =
            std::chrono::duration_cast<milliseconds>(*answerDeadline - std::chrono::steady_clock::now());
        if (left <= milliseconds::zero()) failLateAnswer();
        return std::min(limit, left);
    }

    // Reads what arrives next into [data, data + size); 0 at the end of the input.
    std::size_t readSome(char* data, std::size_t size, milliseconds limit) {
        checkUsable();
        if (ended) return 0;
        std::size_t bytes = 0;
        const milliseconds wait = within(limit);
        error_code ec = runFor(io, socket, wait, bytes, [&](auto handler) {
            socket.async_read_some(asio::buffer(data, size), handler);
        });
        if (ec == asio::error::eof) {
            ended = true;
            return 0;
        }
        if (ec == asio::error::timed_out && wait < limit) failLateAnswer();
        if (ec == asio::error::timed_out)
            throw StreamFailure(StreamFailure::Kind::timeout, "nothing arrived for " + describeLimit(limit));
        if (ec) failStream(ec, interrupted);
        return bytes;
    }

    // Reads more into the buffer; false at the end of the input.
    bool fill() {
        if (start > 0 && start >= buffer.size() / 2) {
            buffer.erase(0, start);
            start = 0;
        }
        std::size_t old = buffer.size();
        buffer.resize(old + readChunk);
        std::size_t got = readSome(buffer.data() + old, readChunk, limits.silence);
        buffer.resize(old + got);
        return got > 0;
    }

    template <class Buffers>
    void writeAll(const Buffers& buffers) {
        checkUsable();
        std::size_t bytes = 0;
        const milliseconds wait = within(limits.silence);
        error_code ec = runFor(io, socket, wait, bytes,
                               [&](auto handler) { asio::async_write(socket, buffers, handler); });
        if (ec == asio::error::timed_out && wait < limits.silence) failLateAnswer();
        if (ec == asio::error::timed_out)
            throw StreamFailure(StreamFailure::Kind::timeout,
                                "the peer took nothing for " + describeLimit(limits.silence));
        if (ec) failStream(ec, interrupted);
    }

    void closeSocket() {
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }
};

TcpStream::TcpStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TcpStream::~TcpStream() = default;
TcpStream::TcpStream(TcpStream&&) noexcept = default;
TcpStream& TcpStream::operator=(TcpStream&&) noexcept = default;

std::optional<std::string> TcpStream::readLine(std::size_t maxLength) {
    Impl& s = *impl_;
    std::size_t scanned = s.start;
    for (;;) {
        std::size_t lf = s.buffer.find('\n', scanned);
        std::size_t length = lf == std::string::npos ? s.unread() : lf + 1 - s.start;
        if (length > maxLength || (lf == std::string::npos && length == maxLength))
            throw StreamFailure(StreamFailure::Kind::tooLong,
                                "a line longer than " + std::to_string(maxLength) + " bytes arrived");
        if (lf != std::string::npos) {
            std::string line = s.buffer.substr(s.start, length);
            s.start = lf + 1;
            return line;
        }
        std::size_t offset = s.unread();
        if (!s.fill()) break;
        scanned = s.start + offset;
    }
    if (s.unread() == 0) return std::nullopt;
    std::string rest = s.buffer.substr(s.start);
    s.start = s.buffer.size();
    return rest;
}

std::size_t TcpStream::read(std::size_t count, std::string& out) {
    Impl& s = *impl_;
    std::size_t got = std::min(count, s.unread());
    out.append(s.buffer, s.start, got);
    s.start += got;
    while (got < count) {
        std::size_t want = std::min(count - got, readChunk);
        std::size_t old = out.size();
        out.resize(old + want);
        std::size_t n = s.readSome(out.data() + old, want, s.limits.silence);
        out.resize(old + n);
        if (n == 0) break;
        got += n;
    }
    return got;
}

void TcpStream::readToEnd(std::string& out) {
    while (read(readChunk, out) == readChunk) {
    }
}

void TcpStream::write(std::string_view bytes) { impl_->writeAll(asio::buffer(bytes.data(), bytes.size())); }

void TcpStream::write(std::string_view head, std::string_view body) {
    std::array<asio::const_buffer, 2> pieces{asio::buffer(head.data(), head.size()),
                                             asio::buffer(body.data(), body.size())};
    impl_->writeAll(pieces);
}

void TcpStream::startAnswerClock() {
    impl_->answerDeadline = std::chrono::steady_clock::now() + impl_->limits.answer;
}

bool TcpStream::isIdle() {
    Impl& s = *impl_;
    if (s.interrupted || !s.socket.is_open() || s.unread() > 0) return false;
    error_code ec;
    s.socket.non_blocking(true, ec);
    if (ec) return false;
    char byte;
    s.socket.receive(asio::buffer(&byte, 1), tcp::socket::message_peek, ec);
    error_code ignored;
    s.socket.non_blocking(false, ignored);
    return ec == asio::error::would_block || ec == asio::error::try_again;
}

void TcpStream::close() {
    if (impl_) impl_->closeSocket();
}

void TcpStream::closeGracefully(milliseconds limit) {
    Impl& s = *impl_;
    error_code ec;
    s.socket.shutdown(tcp::socket::shutdown_send, ec);
    if (!ec) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        std::array<char, 4096> sink;
        std::size_t drained = 0;
        try {
            for (;;) {
                auto left =
                    std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
                if (left <= milliseconds::zero() || drained > 1024 * 1024) break;
                std::size_t n = s.readSome(sink.data(), sink.size(), left);
                if (n == 0) break;
                drained += n;
            }
        } catch (const StreamFailure&) {
            // The peer went away or stayed silent: there is nothing left to wait for.
        }
    }
    s.closeSocket();
}

void TcpStream::abort() {
    Impl& s = *impl_;
    error_code ignored;
    s.socket.set_option(asio::socket_base::linger(true, 0), ignored);
    s.socket.close(ignored);
}

void TcpStream::interrupt() {
    Impl* s = impl_.get();
    s->interrupted = true;
    asio::post(s->io, [s] {
        error_code ignored;
        s->socket.close(ignored);
    });
}

TcpStream connectTcp(const std::string& host, std::uint16_t port, StreamLimits limits) {
    auto impl = std::make_unique<TcpStream::Impl>(limits);
    error_code ec;
    asio::ip::address_v4 address = asio::ip::make_address_v4(host, ec);
    if (ec) {
        tcp::resolver resolver(impl->io);
        auto entries =
            resolver.resolve(tcp::v4(), host, std::to_string(port), tcp::resolver::numeric_service, ec);
        if (ec) throw Failure("openTCPConnection: host lookup failure for " + printed(host));
        if (entries.empty())
            throw Failure("openTCPConnection: no addresses in host entry for " + printed(host));
        address = entries.begin()->endpoint().address().to_v4();
    }
    tcp::endpoint endpoint(address, port);
    std::string where = endpoint.address().to_string() + ":" + std::to_string(port);

    tcp::socket& socket = impl->socket;
    ec = newTCPSocket(socket);
    if (ec) throw Failure("cannot make a socket for " + where + ": " + ec.message());

    std::size_t unused = 0;
    ec = runFor(impl->io, socket, limits.connect, unused, [&](auto handler) {
        socket.async_connect(endpoint, [handler](const error_code& e) { handler(e); });
    });
    if (ec == asio::error::timed_out)
        throw Failure("could not connect to " + where + " within " + describeLimit(limits.connect));
    if (ec) throw Failure("could not connect to " + where + ": " + ec.message());
    return TcpStream(std::move(impl));
}

namespace {

// An aborted connection, or descriptors, buffers or memory running short: the
// listener is still usable. The conditions cover the codes of both platforms.
bool isPassingAcceptFailure(const error_code& ec) {
    namespace errc = boost::system::errc;
    return ec == asio::error::connection_aborted || ec == asio::error::connection_reset ||
           ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
           ec == asio::error::no_memory || ec == asio::error::interrupted || ec == asio::error::try_again ||
           ec == asio::error::would_block || ec == errc::too_many_files_open ||
           ec == errc::too_many_files_open_in_system || ec == errc::no_buffer_space ||
           ec == errc::not_enough_memory || ec == errc::connection_aborted ||
           ec == errc::resource_unavailable_try_again || ec == errc::protocol_error;
}

[[noreturn]] void failAccept(const error_code& ec) {
    throw AcceptFailure(isPassingAcceptFailure(ec), "accept failed: " + ec.message());
}

// Address reuse, or exclusive use of the port where reuse would let another
// program bind it too: the platform's choice.
error_code prepareForListening(tcp::acceptor& acceptor) {
    try {
        platform::prepareListeningSocket(acceptor.native_handle());
    } catch (const std::system_error& e) {
        return error_code(e.code().value(), boost::system::system_category());
    }
    return {};
}

}  // namespace

struct TcpListener::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    StreamLimits acceptedLimits;
    std::uint16_t port = 0;
    std::atomic<bool> closed{false};
};

TcpListener::TcpListener(std::uint16_t port, StreamLimits acceptedLimits) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.acceptedLimits = acceptedLimits;
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    error_code ec = newTCPSocket(s.acceptor);
    if (!ec) ec = prepareForListening(s.acceptor);
    if (!ec) s.acceptor.bind(endpoint, ec);
    if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw Failure("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
    s.port = s.acceptor.local_endpoint().port();
}

TcpListener::~TcpListener() = default;

std::uint16_t TcpListener::port() const { return impl_->port; }

std::optional<TcpStream> TcpListener::accept() {
    Impl& s = *impl_;
    if (s.closed) return std::nullopt;
    // The new stream's context needs descriptors of its own (its reactor and
    // interrupter) before the connection is taken: running short there is as
    // passing as running short in the accept itself.
    std::unique_ptr<TcpStream::Impl> stream;
    try {
        stream = std::make_unique<TcpStream::Impl>(s.acceptedLimits);
    } catch (const boost::system::system_error& e) {
        failAccept(e.code());
    } catch (const std::bad_alloc&) {
        failAccept(asio::error::no_memory);
    }
    error_code result = asio::error::would_block;
    s.io.restart();
    s.acceptor.async_accept(stream->socket, [&](const error_code& ec) { result = ec; });
    s.io.run();
    if (s.closed) return std::nullopt;
    if (result) failAccept(result);
    error_code ec;
    stream->socket.set_option(asio::socket_base::keep_alive(true), ec);
    if (ec) throw AcceptFailure(true, "cannot set keep-alive on an accepted connection: " + ec.message());
    return TcpStream(std::move(stream));
}

void TcpListener::close() {
    Impl* s = impl_.get();
    s->closed = true;
    asio::post(s->io, [s] {
        error_code ignored;
        s->acceptor.close(ignored);
    });
}

}  // namespace qg
