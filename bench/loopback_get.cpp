/*
 * Fetches a page with a hand-written HTTP request over a blocking socket. loopbackRequest() turns
 * an address into a port and target, and getPage() connects, sends the head, reads to the end of
 * the stream and splits the answer. The end of the answer is known only by the server closing the
 * connection, so the "Connection: close" header and receiveAll() depend on each other. Socket
 * closes the descriptor on every path, including a thrown Failure.
 */
#include "loopback_get.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>

#include "base/failure.h"
#include "platform/platform.h"

namespace bench {
namespace {

// Call this straight after the failing call, before another one can overwrite errno.
[[noreturn]] void failWithErrno(const std::string& what) {
    throw qg::Failure(what + ": " + qg::platform::errorText(errno));
}

// Sole owner of one descriptor; a copy would close the same number twice, perhaps after it had
// been given to another file.
class Socket {
  public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (fd_ < 0) failWithErrno("socket");
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

void connectTo(const Socket& socket, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        failWithErrno("connect to port " + std::to_string(port));
    // Without TCP_NODELAY the kernel may hold back a small segment while earlier data is
    // unacknowledged, which would add to the measured time.
    const int on = 1;
    ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void sendAll(const Socket& socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may accept only part of the bytes, so the loop drops what was taken and offers the
        // rest. MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal that
        // would end the process.
        ssize_t sent = ::send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            failWithErrno("send");
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::string receiveAll(const Socket& socket) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            failWithErrno("recv");
        }
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// The status and body of a whole answer; the body is whatever follows the head.
PageAnswer parseAnswer(const std::string& bytes) {
    std::size_t headEnd = bytes.find("\r\n\r\n");
    // In "HTTP/1.1 200 OK" the status code occupies bytes 9 to 11, hence the minimum of 12 bytes.
    // If no digits stand there, from_chars leaves the status at 0.
    if (!bytes.starts_with("HTTP/1.") || bytes.size() < 12 || headEnd == std::string::npos)
        throw qg::Failure("the answer has no status line and head: " + bytes.substr(0, 200));
    PageAnswer answer;
    std::from_chars(bytes.data() + 9, bytes.data() + 12, answer.status);
    answer.body = bytes.substr(headEnd + 4);
    return answer;
}

}  // namespace

PageRequest loopbackRequest(std::string_view url, std::optional<std::string> cookie) {
    constexpr std::string_view prefix = "http://127.0.0.1:";
    if (!url.starts_with(prefix)) throw qg::Failure("not a loopback address: " + std::string(url));
    std::string_view rest = url.substr(prefix.size());
    std::size_t slash = rest.find('/');
    unsigned port = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
    // "8080/a?b=1" has its slash at 4 and the number must end exactly there, which refuses "80x/".
    // The port is parsed as unsigned so that 70000 is seen and refused instead of being cut down
    // to 16 bits.
    if (slash == std::string_view::npos || error != std::errc() || end != rest.data() + slash || port == 0 ||
        port > 65535)
        throw qg::Failure("not a loopback address with a port and a path: " + std::string(url));
    return {static_cast<std::uint16_t>(port), std::string(rest.substr(slash)), std::move(cookie)};
}

PageAnswer getPage(const PageRequest& request) {
    std::string head = "GET " + request.target +
                       " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(request.port) +
                       "\r\nUser-Agent: quillgate_bench\r\nConnection: close\r\n";
    if (request.cookie) head += "Cookie: " + *request.cookie + "\r\n";
    head += "\r\n";

    auto start = std::chrono::steady_clock::now();
    std::string bytes;
    {
        // The inner scope closes the socket before the clock is read again, so the time covers
        // creating, using and closing it, but not parsing the answer.
        Socket socket;
        connectTo(socket, request.port);
        sendAll(socket, head);
        bytes = receiveAll(socket);
    }
    std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    PageAnswer answer = parseAnswer(bytes);
    answer.milliseconds = elapsed.count();
    return answer;
}

}  // namespace bench
