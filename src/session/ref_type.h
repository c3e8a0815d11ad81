#pragma once
// The records that tie one request together. A record is a plain value: once
// built it is never changed; what changes lives behind its cells and boxes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/channel.h"
#include "base/form.h"
#include "base/uri.h"
#include "http/connection_channel.h"
#include "http/message.h"
#include "session/item_list.h"
#include "session/state_sets.h"
#include "storage/database.h"

namespace qg {

struct RefType;
// What a request knows of its state files (state/state_files.h).
class StateFileRecord;

// The page step's outcome: the processed page, or the fetched page with its
// failure shown in it.
struct PageOutcome {
    std::string text;
    Uri uri;
    bool failed = false;
};

using OptionalForm = std::optional<FormParams>;
using ProcessPageFn = std::function<PageOutcome(const RefType&, const Uri&, const OptionalForm&)>;
using FetchPageFn = std::function<FetchResult(const RefType&, const Uri&, const OptionalForm&)>;
using ApiStatusFn = std::function<std::string(const RefType&)>;
using ApiStatusLoaderFn = std::function<std::function<std::string()>(const RefType&)>;
using PreloadApiStatusFn = std::function<void(const RefType&)>;

// Every text-log append, queued in order for the one log-action runner.
using LogAction = std::function<void()>;
using LogChannel = std::shared_ptr<Channel<LogAction>>;

// The API status of one page fetch: empty until its first load fills it, under
// its lock. The box of a page fetch holds, until its load, the position in the
// session's channel that was taken as the fetch ended, so that the status it
// gets is the one right after that page, whichever thread loads it and however late.
struct ApiStatusSlot {
    std::optional<std::string> status;
    std::shared_ptr<ChannelPlace> place;
};
using ApiStatusBox = Guarded<ApiStatusSlot>;

using RecordSessionFn = std::function<void(const std::string& sessionId, const Uri& server,
                                           const std::string& character, std::int64_t ascension)>;

// One request's link to the game server.
struct ConnectionType {
    std::optional<std::string> cookie;
    std::string userAgent;
    Uri serverUri;
    ConnectionChannelPtr serverChannel;
    std::optional<std::string> characterName;
    RecordSessionFn recordSession;
    // A position in serverChannel's order taken ahead of time, at which the
    // next fetch over this connection is sent; none for a request's own record.
    std::shared_ptr<ChannelPlace> channelPlace = {};
};

using DatabaseActionFn = std::function<void(const RefType&, DatabaseAction)>;

// What all requests of one game session share.
struct SessionDataType {
    std::shared_ptr<Guarded<std::shared_ptr<ApiStatusBox>>> pendingFetchRef;
    std::shared_ptr<Guarded<std::optional<std::shared_ptr<const ItemList>>>> itemCacheRef;
    DatabaseActionFn withAscensionLogDb;
    DatabaseActionFn withStateDb;
};

// The server's record of one game session.
struct ServerSessionType {
    ConnectionChannelPtr mainChannel;
    ConnectionChannelPtr chatChannel;
    SessionDataType sessionData;
};

// The context of one browser request, handed to nearly every operation.
struct RefType {
    ProcessPageFn processPage;
    FetchPageFn fetchPage;
    FetchPageFn fetchPageDirect;
    ApiStatusFn getApiStatus;
    ApiStatusLoaderFn getApiStatusLoader;
    PreloadApiStatusFn preloadApiStatus;
    ConnectionType connection;
    StateRef stateRef;
    SessionDataType sessionData;
    LogChannel logChannel;
    // What the request read from and wrote to its state files; none: each save
    // prints every set and compares it with its file.
    std::shared_ptr<StateFileRecord> stateFiles;
};

}  // namespace qg
