#pragma once
// The page fetches every game-server request rests on: one request (GET, or a
// POST with form parameters), the server's redirects followed as GETs, a cookie
// that an answer sets carried into the request that follows. The session cookie
// goes only to the game server's own hosts; other redirects are followed without it.
#include <memory>
#include <optional>
#include <string>

#include "base/form.h"
#include "base/uri.h"
#include "http/connection_channel.h"
#include "http/message.h"
#include "http/tcp_stream.h"

namespace qg {

// What a fetch sends with: the cookie of its first request, the user agent of
// all, the game server's address that every address is resolved against, and
// the session's channel (httpRequestSingle never uses it); and, when the fetch
// was given its position in the channel's order ahead of time, that place, at
// which its first request is sent.
struct FetchConnection {
    std::optional<std::string> cookie;
    std::string userAgent;
    Uri serverUri;
    ConnectionChannelPtr channel;
    std::shared_ptr<ChannelPlace> place = {};
};

// Whether a request for the target may carry the session cookie: the game
// server's own host, or, for a name of three or more labels beginning with www
// or dev, a host under the rest of it (www2.example.com for www.example.com).
// An IP address must be equal. Host names are compared without regard to case.
bool cookieMayGoTo(const Uri& server, const Uri& target);

struct FetchLimits {
    int redirects = 20;
    StreamLimits stream;  // for the exchanges over connections of their own
};

// Every exchange over a connection of its own. The headers of the result are
// the Set-Cookie pairs of each redirect on the way, then the last answer's.
FetchResult httpRequestSingle(const Uri& address, const std::optional<FormParams>& params,
                              const FetchConnection& connection, const FetchLimits& limits = {});

// The first request and every relative redirect through the channel; a
// redirect to an absolute address goes on as httpRequestSingle without it. The
// headers of the result are the Location and Set-Cookie pairs of each redirect
// followed through the channel, then those of the rest of the fetch.
FetchResult httpRequestPipe(const Uri& address, const std::optional<FormParams>& params,
                            const FetchConnection& connection, const FetchLimits& limits = {});

}  // namespace qg
