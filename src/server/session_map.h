#pragma once
// The game sessions that the server has met: one record per (session id, game
// server address), with its two connection channels to that server and the
// data its requests share. A record is created by the first request of its key
// and kept until the map ends; requests without a session id share one record
// per server.
#include <map>
#include <optional>
#include <string>

#include "base/channel.h"
#include "http/connection_channel.h"
#include "session/ref_type.h"
#include "storage/database_writers.h"

namespace qg {

struct SessionKey {
    std::optional<std::string> sessionId;
    std::string server;
    auto operator<=>(const SessionKey&) const = default;
};

using SessionMap = Guarded<std::map<SessionKey, ServerSessionType>>;

// Finds or creates the session's record, holding the map's lock throughout, so
// that two first requests of one key create one record. A failure while
// creating leaves the map as it was.
ServerSessionType setUpSession(SessionMap& sessions, const std::optional<std::string>& cookie,
                               const std::string& server, const DatabaseQueues& queues,
                               const ChannelSettings& channelSettings = {});

}  // namespace qg
