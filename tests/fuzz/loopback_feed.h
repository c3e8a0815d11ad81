#pragma once
// Feeds a reader of TCP streams the bytes of a fuzz input without touching the
// network: each input gets a fresh connection on the loopback interface whose
// peer has sent exactly those bytes and closed. The readers run unchanged, on
// the stream type of the program.
#include <cstddef>
#include <functional>
#include <string_view>

#include "http/tcp_stream.h"

namespace qg::fuzz {

class LoopbackFeed {
  public:
    // The most bytes one input may hold: the peer writes them all before the
    // reader starts, so they must fit in the sockets' buffers.
    static constexpr std::size_t maxBytes = 256 * 1024;

    LoopbackFeed();

    // Calls read with the accepted end of a connection whose peer has sent the
    // bytes (at most maxBytes) and closed; anything the reader writes back is
    // refused by a reset. The connection is reset afterwards, so that no end lingers.
    void run(std::string_view bytes, const std::function<void(TcpStream&)>& read);

  private:
    TcpListener listener_;
};

}  // namespace qg::fuzz
