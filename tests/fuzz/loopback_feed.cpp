/*
 * Hands a reader the accepted end of a loopback connection only after the other end has sent the
 * input and closed.
 */
#include "fuzz/loopback_feed.h"

#include <cstdlib>
#include <optional>

namespace qg::fuzz {
namespace {

// Resets the reader's end, however the reader leaves.
struct ResetAtEnd {
    TcpStream& stream;
    ~ResetAtEnd() { stream.abort(); }
};

}  // namespace

LoopbackFeed::LoopbackFeed() : listener_(0) {}

void LoopbackFeed::run(std::string_view bytes, const std::function<void(TcpStream&)>& read) {
    if (bytes.size() > maxBytes) std::abort();
    TcpStream peer = connectTcp("127.0.0.1", listener_.port());
    std::optional<TcpStream> stream = listener_.accept();
    peer.write(bytes);
    peer.close();
    // Declared after stream, so the reset runs before stream is destroyed, even when read throws.
    ResetAtEnd reset{*stream};
    read(*stream);
}

}  // namespace qg::fuzz
