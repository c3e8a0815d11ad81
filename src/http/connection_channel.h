#pragma once
// A connection channel: one game session's standing link to one game server.
#include <memory>

namespace qg {

class ConnectionChannel;
using ConnectionChannelPtr = std::shared_ptr<ConnectionChannel>;

}  // namespace qg
