#pragma once
// The serving of one browser connection once the data files are loaded: its one
// request is read, its game session and server are found, the request is served
// by the page worker or the chat worker at its turn, and the outcome is written back, the
// handler's answer as it is or a failure as a status 500 text. The connection
// is closed on every way out.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/form.h"
#include "base/quiet_times.h"
#include "http/message.h"
#include "http/tcp_stream.h"
#include "server/connection_threads.h"
#include "server/request_worker.h"
#include "server/session_map.h"
#include "storage/database.h"
#include "storage/database_writers.h"

namespace qg {

// What every connection shares; it outlives the connection threads.
struct ConnectionContext {
    Database& sessionsDb;
    SessionMap& sessionMap;
    RequestWorker& pageWorker;
    RequestWorker& chatWorker;
    LogChannel logChannel;
    DatabaseQueues queues;
    RefType serverLog;  // the server's log-only record: every timing here goes through it
    std::shared_ptr<PageLoadWorker> pageLoads;
    std::shared_ptr<BackgroundTasks> tasks;
    ChannelSettings channelSettings;
    // Marked from the moment a request is read until its answer is sent, so
    // that background work waits meanwhile.
    QuietTimes& quiet;
};

// Reads, marks the request read, waits for the worker's turn, serves and
// answers. A read failure is printed as "recverror " and answered with nothing;
// other failures before the answer leave the function after the close.
void handleconnection(const ConnectionContext& context, BrowserConnection& connection);

// Whether a Host header's value names this computer through its loopback:
// "localhost" (in any case), an address of 127.0.0.0/8 or "[::1]", with any port
// or none. A page of another site whose name was made to lead here (DNS
// rebinding) sends its own name, and must not reach the player's pages.
bool namesLoopback(std::string_view host);

// The answer that refuses a request before anything is done with it, after a
// short console line: status 413 for a request too large, 403 for one whose
// Host names another computer. Nothing for any other request or read failure.
std::optional<Response> refusal(const ReadResult<Request>& read);

// The request URI as taken from the request's target: any run of leading
// slashes becomes one. A text that is not a URI reference is a Failure.
Uri requestUriOf(const Uri& target);

// No form for an empty body; else the body decoded as a URL-encoded form.
OptionalForm formParametersOf(const std::string& body);

// The program's user agent, the platform in parentheses, and the browser's own when it sent one.
std::string forwardedUserAgent(const Headers& requestHeaders);

// "/favicon.ico", "/newchatmessages.php" and "/submitnewchat.php" go to the chat worker.
bool isChatRequest(const Uri& requestUri);

// The read failure as the console shows it after "recverror ", with the values
// of password fields, "response" and "pwd" in its text masked: the text may
// hold the request line.
std::string printedReadFailure(ReadFailure failure);

// The game server's address as a URI. A text that is not an absolute URI is
// kept whole as a relative one, so that the fetch that fails on it names it.
Uri serverUriOf(const std::string& address);

// Status 500, plain text "Error:", two line feeds and the failure's text.
Response failureAnswer(const std::exception_ptr& failure);

}  // namespace qg
