#pragma once
// A stand-in for the game's web server: real HTTP on a free loopback port, with
// pages of our own writing. A test sets the answer for a path byte for byte (or
// a handler that builds it), sees exactly what was asked (raw bytes and parsed
// requests, in order), waits for what it expects without sleeping, and can make
// the server misbehave: close early, stall, reset, drip, or drop idle connections.
// Each connection has its own thread; the destructor ends and joins them all.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/uri.h"
#include "http/message.h"

namespace qg::test {

// What the stand-in received as one request.
struct SeenRequest {
    std::string raw;         // the head and the body, as the bytes arrived
    Request request;         // the same, parsed
    std::size_t connection;  // which connection carried it: 1 for the first accepted
};

// What the stand-in does with one request: write the bytes, then go on.
struct Reply {
    enum class Then {
        keepOpen,  // read the next request from the connection
        close,     // close the connection (an answer without length ends here)
        reset,     // reset the connection
        stall,     // say nothing more until releaseStalled() or the end of the stand-in
    };
    std::string bytes;
    Then then = Then::keepOpen;
    // A pause after each byte, so that the answer drips in; none writes it at once.
    std::chrono::milliseconds drip{0};
};

// A whole answer: status line, the headers, a Content-Length, the body.
Reply answer(int status, const Headers& headers, const std::string& body);
// A 200 HTML page.
Reply page(const std::string& html);
// A redirect to the location, with the extra headers before it.
Reply redirect(const std::string& location, int status = 302, const Headers& extra = {});
// The bytes exactly as given, then the given ending.
Reply raw(std::string bytes, Reply::Then then = Reply::Then::close);

using Handler = std::function<Reply(const SeenRequest&)>;

class StandInGame {
  public:
    StandInGame();  // on a free port
    explicit StandInGame(std::uint16_t port);
    ~StandInGame();
    StandInGame(const StandInGame&) = delete;
    StandInGame& operator=(const StandInGame&) = delete;

    std::uint16_t port() const;
    std::string address() const;  // "http://127.0.0.1:<port>/"
    Uri uri() const;

    // The answer for a path (without its query); a later call replaces an
    // earlier one. A path without an answer gets a 404 page.
    void on(const std::string& path, Handler handler);
    void on(const std::string& path, Reply reply);

    std::vector<SeenRequest> requests() const;
    std::size_t connectionsAccepted() const;

    // Waits until the condition holds, checking it again after every request,
    // connection and closing; false when it still fails after the limit.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = std::chrono::seconds{20});
    bool waitForRequests(std::size_t count);
    bool waitForConnections(std::size_t count);

    // Lets every stalled connection go on: it is closed.
    void releaseStalled();
    // Closes every connection that has not begun a request, as a server whose
    // keep-alive time ran out; returns when they are closed.
    void dropWaitingConnections();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qg::test
