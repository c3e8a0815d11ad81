#pragma once
// Talking HTTP to a server as a client: building the request, reading the
// answer from a connection, the one-shot exchange over a connection of its own,
// and a request handed to a session's connection channel.
// Only http addresses are fetched: any other scheme fails before a byte is sent.
#include <optional>
#include <stop_token>
#include <string>

#include "base/form.h"
#include "base/uri.h"
#include "http/connection_channel.h"
#include "http/message.h"
#include "http/tcp_stream.h"

namespace qg {

// Fails, saying so, unless the address is an http one.
void requireHttpScheme(const Uri& uri);

// "User-Agent", then "Cookie" when there is one; with parameters a POST with
// the form-encoded body, "Content-Length" and "Content-Type"; and "Host" for the
// address's authority, the target being the address's path and query. A
// header value holding CR or LF is a failure: nothing is built to be sent.
ExchangeTarget buildServerRequest(const std::string& userAgent, const std::optional<std::string>& cookie,
                                  const Uri& uri, const std::optional<FormParams>& params);

// Reads the answer to the request that was just written on the stream (it is
// written again after a 417). A malformed answer, or a body shorter than its
// Content-Length, is a read failure; the connection ending inside a head or a
// chunk, or a socket failure, is raised.
ReadResult<Response> readResponse(TcpStream& stream, const Request& sent);

// The request over a fresh connection to the address's host (port 80 when it
// names none), closed afterwards; a body cut short is a failure. An answer that
// cannot be read prints "simpleHTTP: ... while downloading <head>" (secrets
// masked) and raises "simpleHTTP [Left ...]"; socket failures pass unchanged.
// Once the token asks it to stop, the exchange fails at once as interrupted.
ExchangeResult simpleHTTP(const ExchangeTarget& target, StreamLimits limits = {},
                          const std::stop_token& stop = {});

// Waits for the request's turn on the channel and exchanges it on this thread;
// a failure is raised in the caller.
ExchangeResult requestViaConnchan(ConnectionChannel& channel, ExchangeTarget target);
// The same at the place taken on a channel ahead of time.
ExchangeResult requestViaConnchan(ChannelPlace& place, ExchangeTarget target);

// The answer to a download, whatever its status.
struct DownloadAnswer {
    int status = 0;
    std::string body;
};

// A plain GET with the program's own user agent and no cookie, exchanged as
// simpleHTTP does, no redirect followed; with a token, cut short as simpleHTTP is.
DownloadAnswer downloadOnce(const Uri& uri);
DownloadAnswer downloadOnce(const Uri& uri, const std::stop_token& stop);

// The body of that download, whatever the answer's status.
std::string downloadUri(const Uri& uri);

}  // namespace qg
