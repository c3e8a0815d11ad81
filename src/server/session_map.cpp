/*
 * Looks up the record for a cookie's session id and a server address, and builds and stores it on
 * first use, all in one locked step on the map.
 */
#include "server/session_map.h"

#include "pages/api_status.h"
#include "session/database_access.h"
#include "session/session_id.h"

namespace qg {

ServerSessionType setUpSession(SessionMap& sessions, const std::optional<std::string>& cookie,
                               const std::string& server, const DatabaseQueues& queues,
                               const ChannelSettings& channelSettings) {
    // Without a session id the key holds an empty optional, which compares equal to another empty
    // one, so such requests to one server meet in one record.
    SessionKey key{sessionIdFromCookie(cookie), server};
    return sessions.with([&](std::map<SessionKey, ServerSessionType>& map) {
        auto found = map.find(key);
        if (found != map.end()) return found->second;
        ServerSessionType session;
        session.chatChannel = openConnectionChannel(server, channelSettings);
        session.mainChannel = openConnectionChannel(server, channelSettings);
        session.sessionData.pendingFetchRef = newPendingFetchRef();
        // Created once per record; the copies handed out share this one cache through the pointer.
        session.sessionData.itemCacheRef =
            std::make_shared<Guarded<std::optional<std::shared_ptr<const ItemList>>>>();
        session.sessionData.withAscensionLogDb = makeWithAscensionLogDb(queues.queueLogDatabaseAction);
        session.sessionData.withStateDb = makeWithStateDb(queues.queueStateDatabaseAction);
        // Inserted only once fully built, so an earlier throw leaves no partial record behind.
        return map.emplace(std::move(key), session).first->second;
    });
}

}  // namespace qg
