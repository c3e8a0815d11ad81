#pragma once
// A connection channel: one game session's standing link to one game server.
// Requests are served one at a time, in the order they came, each on its
// caller's thread at its turn, and each over a connection of its own that was
// opened ahead of time (a pool of five, none older than 60 s) on the channel's
// opening threads. Topping the pool up after a request has chosen its
// connection is no part of that request: its failure is printed as a
// "connchan error: " line, and the request goes on. The destructor fails the requests waiting for their turn,
// ends the one under way (waiting for its connection or exchanging on it) at
// once, and waits for it and for the openings under way. A place taken in the
// order ahead of time (reservePlace) keeps the channel open until it is gone.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/turns.h"
#include "http/message.h"
#include "http/tcp_stream.h"

namespace qg {

class ConnectionChannel;
class ChannelPlace;
using ConnectionChannelPtr = std::shared_ptr<ConnectionChannel>;

// A connection to the host and port (80 when none) of an absolute http address.
TcpStream openTCPConnection(const std::string& serverAddress, StreamLimits limits = {});
TcpStream openTCPConnection(const Uri& address, StreamLimits limits = {});

struct ChannelSettings {
    std::size_t poolSize = 5;
    std::chrono::steady_clock::duration ageLimit = std::chrono::seconds{60};
    // Connections tried for one request, counting failed openings and fresh ones
    // found closed; more than the pool holds, so the first request after an
    // outage gets through.
    int attemptLimit = 8;
    StreamLimits limits;
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
    // How each pool connection is opened, on an opening thread of its own.
    std::function<TcpStream(const std::string& address, StreamLimits limits)> open =
        [](const std::string& address, StreamLimits limits) { return openTCPConnection(address, limits); };
    // How the fake network latency waits.
    std::function<void(std::chrono::milliseconds)> pause = [](std::chrono::milliseconds ms) {
        std::this_thread::sleep_for(ms);
    };
};

class ConnectionChannel {
  public:
    // The server address names the scheme (http), the host and optionally a
    // port. Opening of the pool's connections starts at once.
    explicit ConnectionChannel(std::string serverAddress, ChannelSettings settings = {});
    ~ConnectionChannel();
    ConnectionChannel(const ConnectionChannel&) = delete;
    ConnectionChannel& operator=(const ConnectionChannel&) = delete;

    // Waits for the request's turn, then sends it and reads the answer on this
    // thread; a failure passes to the caller.
    ExchangeResult exchange(const ExchangeTarget& target);

    // How many requests wait for their turn now.
    std::size_t waiting() const;

  private:
    friend class ChannelPlace;
    friend std::shared_ptr<ChannelPlace> reservePlace(const ConnectionChannelPtr& channel);
    struct State;
    std::unique_ptr<State> state_;
};

// A request's position in the channel's order, taken before the request is
// made, perhaps on another thread: no request that comes to the channel after
// the place was taken is sent before the place's own. Its first exchange uses
// the place; any later one waits at the end, as ConnectionChannel::exchange
// does. Dropped unused, it passes its turn on. One thread uses it at a time.
class ChannelPlace {
  public:
    ExchangeResult exchange(const ExchangeTarget& target);

  private:
    friend std::shared_ptr<ChannelPlace> reservePlace(const ConnectionChannelPtr& channel);
    ChannelPlace(ConnectionChannelPtr channel, Turns::Place place);

    ConnectionChannelPtr channel_;
    Turns::Place place_;  // after the channel: it leaves the order before the channel may end
};

// Takes a place at the end of the channel's order now, without waiting.
std::shared_ptr<ChannelPlace> reservePlace(const ConnectionChannelPtr& channel);

ConnectionChannelPtr openConnectionChannel(const std::string& serverAddress, ChannelSettings settings = {});

}  // namespace qg
