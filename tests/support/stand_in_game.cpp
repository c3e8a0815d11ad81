#include "support/stand_in_game.h"

#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "http/browser_side.h"
#include "http/header_lines.h"
#include "http/tcp_stream.h"

namespace qg::test {
namespace {

constexpr std::size_t lineLimit = 1024 * 1024;

Reply notFound(const SeenRequest& seen) {
    return answer(404, {{"Content-Type", "text/html; charset=UTF-8"}},
                  "<html><body>Not found: " + seen.request.target.path + "</body></html>");
}

}  // namespace

Reply answer(int status, const Headers& headers, const std::string& body) {
    Response response{status, "", headers, {}};
    response.headers.emplace_back("Content-Length", std::to_string(body.size()));
    return {printResponseHead(response) + body, Reply::Then::keepOpen};
}

Reply page(const std::string& html) {
    return answer(200, {{"Content-Type", "text/html; charset=UTF-8"}}, html);
}

Reply redirect(const std::string& location, int status, const Headers& extra) {
    Headers headers = extra;
    headers.emplace_back("Location", location);
    return answer(status, headers, "");
}

Reply raw(std::string bytes, Reply::Then then) { return {std::move(bytes), then}; }

struct StandInGame::State {
    struct Connection {
        std::size_t number;
        TcpStream stream;
        bool begunRequest = false;  // guarded by State::mutex
        bool finished = false;      // guarded by State::mutex
        std::thread thread;
    };

    explicit State(std::uint16_t port) : listener(port) {}

    TcpListener listener;
    mutable std::mutex mutex;  // guards everything below
    std::condition_variable changed;
    std::uint64_t version = 0;  // counts events, for waitUntil
    std::map<std::string, Handler> routes;
    std::vector<SeenRequest> seen;
    std::list<std::shared_ptr<Connection>> connections;
    std::size_t accepted = 0;
    std::uint64_t releases = 0;
    bool stopping = false;
    std::thread acceptor;

    void noteChange() {
        ++version;
        changed.notify_all();
    }

    // With the mutex held: joins the threads of connections that have ended.
    void reapFinished() {
        std::erase_if(connections, [](const std::shared_ptr<Connection>& c) {
            if (!c->finished) return false;
            c->thread.join();
            return true;
        });
    }

    void acceptLoop() {
        for (;;) {
            std::optional<TcpStream> stream;
            try {
                stream = listener.accept();
            } catch (const AcceptFailure& failure) {
                if (failure.passing()) continue;
                return;
            }
            if (!stream) return;
            std::lock_guard lock(mutex);
            if (stopping) return;
            reapFinished();
            auto connection =
                std::make_shared<Connection>(Connection{++accepted, std::move(*stream), false, false, {}});
            connections.push_back(connection);
            connection->thread = std::thread([this, connection] { serve(*connection); });
            noteChange();
        }
    }

    // One request off the connection, or nothing when it ended first.
    std::optional<SeenRequest> readRequest(Connection& c) {
        SeenRequest request{{}, {}, c.number};
        std::vector<std::string> lines;
        while (auto line = c.stream.readLine(lineLimit)) {
            {
                std::lock_guard lock(mutex);
                c.begunRequest = true;
            }
            request.raw += *line;
            std::string_view text = withoutLineEnd(*line);
            if (text.empty()) {
                if (lines.empty()) continue;
                break;
            }
            lines.emplace_back(text);
        }
        if (lines.empty()) return std::nullopt;
        auto head = parseRequestHead(lines);
        if (auto* parsed = std::get_if<Request>(&head)) request.request = std::move(*parsed);
        if (auto length = findHeaderNoCase(request.request.headers, "Content-Length")) {
            std::size_t before = request.raw.size();
            c.stream.read(std::stoull(*length), request.raw);
            request.request.body = request.raw.substr(before);
        }
        return request;
    }

    Reply replyFor(const SeenRequest& request) {
        Handler handler;
        {
            std::lock_guard lock(mutex);
            auto route = routes.find(request.request.target.path);
            if (route != routes.end()) handler = route->second;
        }
        if (!handler) return notFound(request);
        try {
            return handler(request);
        } catch (const std::exception& e) {
            return answer(500, {{"Content-Type", "text/plain"}}, e.what());
        }
    }

    // Writes the reply's bytes, dripping them when it says so; false when the
    // stand-in stopped first.
    bool write(Connection& c, const Reply& reply) {
        if (reply.drip.count() == 0) {
            c.stream.write(reply.bytes);
            return true;
        }
        for (char byte : reply.bytes) {
            c.stream.write(std::string_view(&byte, 1));
            std::unique_lock lock(mutex);
            if (changed.wait_for(lock, reply.drip, [&] { return stopping; })) return false;
        }
        return true;
    }

    // Serves requests until the client closes, a reply ends the connection,
    // or the stand-in stops.
    void serveRequests(Connection& c) {
        for (;;) {
            std::optional<SeenRequest> request = readRequest(c);
            if (!request) return;
            {
                std::lock_guard lock(mutex);
                seen.push_back(*request);
                noteChange();
            }
            Reply reply = replyFor(*request);
            if (!write(c, reply)) return;
            switch (reply.then) {
                case Reply::Then::keepOpen: {
                    std::lock_guard lock(mutex);
                    c.begunRequest = false;
                    continue;
                }
                case Reply::Then::close:
                    return;
                case Reply::Then::reset:
                    c.stream.abort();
                    return;
                case Reply::Then::stall: {
                    std::unique_lock lock(mutex);
                    std::uint64_t seenReleases = releases;
                    changed.wait(lock, [&] { return stopping || releases != seenReleases; });
                    return;
                }
            }
        }
    }

    void serve(Connection& c) {
        try {
            serveRequests(c);
        } catch (const std::exception&) {
            // The client went away or the stand-in is stopping: the connection ends.
        }
        c.stream.close();
        std::lock_guard lock(mutex);
        c.finished = true;
        noteChange();
    }
};

StandInGame::StandInGame() : StandInGame(0) {}

StandInGame::StandInGame(std::uint16_t port) : state_(std::make_unique<State>(port)) {
    state_->acceptor = std::thread([s = state_.get()] { s->acceptLoop(); });
}

StandInGame::~StandInGame() {
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        s.noteChange();
    }
    s.listener.close();
    s.acceptor.join();
    std::list<std::shared_ptr<State::Connection>> connections;
    {
        std::lock_guard lock(s.mutex);
        for (auto& c : s.connections) c->stream.interrupt();
        connections = s.connections;
    }
    for (auto& c : connections) c->thread.join();
}

std::uint16_t StandInGame::port() const { return state_->listener.port(); }

std::string StandInGame::address() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }

Uri StandInGame::uri() const { return *Uri::parseAbsolute(address()); }

void StandInGame::on(const std::string& path, Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->routes[path] = std::move(handler);
}

void StandInGame::on(const std::string& path, Reply reply) {
    on(path, [reply](const SeenRequest&) { return reply; });
}

std::vector<SeenRequest> StandInGame::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->seen;
}

std::size_t StandInGame::connectionsAccepted() const {
    std::lock_guard lock(state_->mutex);
    return state_->accepted;
}

bool StandInGame::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::uint64_t version;
        {
            std::lock_guard lock(state_->mutex);
            version = state_->version;
        }
        if (condition()) return true;
        std::unique_lock lock(state_->mutex);
        if (!state_->changed.wait_until(lock, deadline, [&] { return state_->version != version; }))
            return false;
    }
}

bool StandInGame::waitForRequests(std::size_t count) {
    return waitUntil([&] { return requests().size() >= count; });
}

bool StandInGame::waitForConnections(std::size_t count) {
    return waitUntil([&] { return connectionsAccepted() >= count; });
}

void StandInGame::releaseStalled() {
    std::lock_guard lock(state_->mutex);
    ++state_->releases;
    state_->noteChange();
}

void StandInGame::dropWaitingConnections() {
    std::vector<std::shared_ptr<State::Connection>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        for (auto& c : state_->connections)
            if (!c->begunRequest && !c->finished) {
                c->stream.interrupt();
                dropped.push_back(c);
            }
    }
    waitUntil([&] {
        std::lock_guard lock(state_->mutex);
        for (auto& c : dropped)
            if (!c->finished) return false;
        return true;
    });
}

}  // namespace qg::test
