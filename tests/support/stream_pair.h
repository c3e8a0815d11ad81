#pragma once
// Two ends of one loopback TCP connection, for tests that feed a reader bytes
// of their own writing or read what a writer sent; and one request's round trip.
#include <cstdint>
#include <string>
#include <utility>

#include "http/tcp_stream.h"

namespace qg::test {

struct StreamPair {
    TcpStream client;  // the end that connected
    TcpStream server;  // the end that the listener accepted
};

inline StreamPair connectedPair(StreamLimits limits = {}) {
    TcpListener listener(0, limits);
    TcpStream client = connectTcp("127.0.0.1", listener.port(), limits);
    std::optional<TcpStream> server = listener.accept();
    return {std::move(client), std::move(*server)};
}

// The bytes of the answer to a raw request sent on a fresh connection to the port.
inline std::string roundTrip(std::uint16_t port, const std::string& request) {
    TcpStream stream = connectTcp("127.0.0.1", port);
    stream.write(request);
    std::string answer;
    stream.readToEnd(answer);
    return answer;
}

}  // namespace qg::test
