#include "server/connection_handling.h"

#include <optional>
#include <variant>

#include "base/console.h"
#include "base/failure.h"
#include "base/secrets.h"
#include "base/version.h"
#include "http/browser_side.h"
#include "logs/text_log.h"
#include "platform/platform.h"
#include "server/server_selection.h"
#include "server/sessions_table.h"

namespace qg {
namespace {

// Closes the stream on every way out; one that was answered is closed already.
struct ClosedAtEnd {
    TcpStream& stream;
    ~ClosedAtEnd() { stream.close(); }
};

// Each blank-separated word masked as an address when it has a query, else
// as a query of its own ("password=x&a=1").
std::string maskedWords(std::string_view text) {
    std::string out;
    for (;;) {
        std::size_t blank = text.find(' ');
        std::string_view word = text.substr(0, blank);
        if (word.find('?') != std::string_view::npos)
            out += maskUriText(word, PwdMasking::mask);
        else
            out += maskUriText("?" + std::string(word), PwdMasking::mask).substr(1);
        if (blank == std::string_view::npos) return out;
        out += ' ';
        text.remove_prefix(blank + 1);
    }
}

std::string displayText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return failureText(e);
    } catch (...) {
        return "unknown failure";
    }
}

// The request as its worker takes it, with its game server chosen and its
// game session found or set up.
RequestItem routedRequest(const ConnectionContext& context, Request& request) {
    const RefType& log = context.serverLog;
    auto cookie = findHeaderNoCase(request.headers, "Cookie");
    Uri uri = requestUriOf(request.target);
    OptionalForm params = formParametersOf(request.body);

    auto chooser = lookupSessionCharacter(uri, params, cookie, context.sessionsDb);
    // The typed login name only chooses the server; the session is the one its row names.
    auto characterName =
        isLoginPost(uri, params) ? storedSessionCharacter(cookie, context.sessionsDb) : chooser;
    std::string server = logTimeInterval(log, "selecting server", [&] {
        return selectServer(uri, params, cookie, chooser, context.sessionsDb);
    });
    ServerSessionType session = logTimeInterval(log, "session setup", [&] {
        return setUpSession(context.sessionMap, cookie, server, context.queues, context.channelSettings);
    });

    ConnectionChannelPtr channel = isChatRequest(uri) ? session.chatChannel : session.mainChannel;
    RequestEnvironment env{
        ConnectionType{cookie, forwardedUserAgent(request.headers), serverUriOf(server), std::move(channel),
                       std::move(characterName), recordSession(context.sessionsDb)},
        session.sessionData, context.logChannel, context.pageLoads, context.tasks};
    return RequestItem{std::move(uri), std::move(params), std::move(env)};
}

// The worker's answer, or the failure answer when the serving failed.
Response answerFromWorker(const ConnectionContext& context, const RequestItem& item) {
    const RequestWorker& worker = isChatRequest(item.uri) ? context.chatWorker : context.pageWorker;
    return logTimeInterval(context.serverLog, "result:" + loggedForm(item.uri), [&] {
        try {
            return worker.serve(item);
        } catch (...) {
            return failureAnswer(std::current_exception());
        }
    });
}

void serve(const ConnectionContext& context, TcpStream& stream, const std::function<void()>& requestRead) {
    const RefType& log = context.serverLog;
    ReadResult<Request> read =
        logTimeInterval(log, "reading from browser", [&] { return receiveHTTP(stream); });
    requestRead();
    if (auto* failure = std::get_if<ReadFailure>(&read)) {
        consoleLine("recverror " + printedReadFailure(*failure));
        closeHttpStream(stream);
        return;
    }
    // Background work waits until the answer is sent, not for the browser's close.
    std::optional<QuietTimes::Answering> answering(std::in_place, context.quiet);
    Response answer = answerFromWorker(context, routedRequest(context, std::get<Request>(read)));
    logTimeInterval(log, "send to browser", [&] {
        respondHTTP(stream, answer);
        answering.reset();
        closeHttpStream(stream);
    });
}

}  // namespace

void handleconnection(const ConnectionContext& context, TcpStream& stream,
                      const std::function<void()>& requestRead) {
    ClosedAtEnd closer{stream};
    logTimeInterval(context.serverLog, "handleconnection", [&] { serve(context, stream, requestRead); });
}

Uri requestUriOf(const Uri& target) {
    std::string text = target.toString();
    std::size_t slashes = 0;
    while (text.compare(slashes, 2, "//") == 0) ++slashes;
    return uriFromString(std::string_view(text).substr(slashes));
}

std::string printedReadFailure(ReadFailure failure) {
    failure.text = maskedWords(failure.text);
    return printReadFailure(failure);
}

Uri serverUriOf(const std::string& address) {
    if (auto uri = Uri::parseAbsolute(address)) return *uri;
    Uri kept;
    kept.path = address;
    return kept;
}

OptionalForm formParametersOf(const std::string& body) {
    if (body.empty()) return std::nullopt;
    return formDecode(body);
}

std::string forwardedUserAgent(const Headers& requestHeaders) {
    std::string agent = std::string(programUserAgent) + " (" + std::string(platform::platformName()) + ")";
    if (auto browser = findHeaderNoCase(requestHeaders, "User-Agent")) agent += " " + *browser;
    return agent;
}

bool isChatRequest(const Uri& requestUri) {
    const std::string& path = requestUri.path;
    return path == "/favicon.ico" || path == "/newchatmessages.php" || path == "/submitnewchat.php";
}

Response failureAnswer(const std::exception_ptr& failure) {
    return Response{500,
                    "",
                    {{"Content-Type", "text/plain; charset=UTF-8"}, {"Cache-Control", "no-cache"}},
                    "Error:\n\n" + displayText(failure)};
}

}  // namespace qg
