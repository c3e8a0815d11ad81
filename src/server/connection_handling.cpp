/*
 * Takes one browser connection from reading to close. serve reads the request, lets refusal turn
 * it away, and otherwise has routedRequest gather the server, session and channel into a
 * RequestItem, which answerFromWorker gives to the page or chat worker. A failure inside the
 * worker becomes a status 500 answer, while one raised earlier, in the routing, passes out through
 * handleconnection, whose ClosedAtEnd closes the stream. The remaining functions are text and URI
 * helpers for these steps.
 */
#include "server/connection_handling.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "base/ascii_case.h"
#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"
#include "base/secrets.h"
#include "base/version.h"
#include "http/answers.h"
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

std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// True for an empty text as well, so callers that need a digit must check for emptiness
// themselves.
bool isDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Four decimal numbers from 0 to 255 joined by dots, the first of them 127.
bool isLoopbackAddress(std::string_view text) {
    for (int part = 0; part < 4; ++part) {
        // The fourth number takes all the remaining text, so "127.0.0.1.5" fails on "1.5", which
        // is not all digits.
        std::size_t dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos) return false;
        std::string_view number = text.substr(0, dot);
        // The length and digit checks come before std::stoi, which would throw on an empty or
        // non-numeric text or on a number too large for an int.
        if (number.empty() || number.size() > 3 || !isDigits(number) || std::stoi(std::string(number)) > 255)
            return false;
        if (part == 0 && std::stoi(std::string(number)) != 127) return false;
        // After the fourth number dot + 1 lies one past the end, and remove_prefix must not be
        // asked for more than the text holds.
        text.remove_prefix(std::min(dot + 1, text.size()));
    }
    return true;
}

// The first text goes to the console and the second to the browser, so the two can differ in
// detail.
Response refusalAnswer(int status, const std::string& why, const std::string& text) {
    consoleLine("request refused: " + why);
    return plainErrorResponse(status, "Error: " + text);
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
    // The server is chosen before the session is set up, because setUpSession takes it as an
    // argument.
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
    // uri and params are moved only here, after the selection and the channel choice above have
    // read them.
    return RequestItem{std::move(uri), std::move(params), std::move(env)};
}

// The worker's answer, or the failure answer when the serving failed.
Response answerFromWorker(const ConnectionContext& context, const RequestItem& item) {
    const RequestWorker& worker = isChatRequest(item.uri) ? context.chatWorker : context.pageWorker;
    return logTimeInterval(context.serverLog, "result:" + loggedForm(item.uri), [&] {
        try {
            return worker.serve(item);
        } catch (...) {
            // Caught inside the timed step, so serve receives an ordinary Response and sends it
            // like any other.
            return failureAnswer(std::current_exception());
        }
    });
}

void serve(const ConnectionContext& context, BrowserConnection& connection) {
    const RefType& log = context.serverLog;
    TcpStream& stream = connection.stream;
    ReadResult<Request> read =
        logTimeInterval(log, "reading from browser", [&] { return receiveHTTP(stream); });
    // From here ConnectionThreads::interruptReading should pass this connection by, since it
    // interrupts those still marked as reading.
    connection.markRequestRead();
    // Must come before the general failure branch: a request that is too large is also a
    // ReadFailure, but it gets a 413 answer, while other read failures are closed without one.
    // Past both branches, read is sure to hold a Request.
    if (auto refused = refusal(read)) {
        respondHTTP(stream, *refused);
        closeHttpStream(stream);
        return;
    }
    if (auto* failure = std::get_if<ReadFailure>(&read)) {
        consoleLine("recverror " + printedReadFailure(*failure));
        closeHttpStream(stream);
        return;
    }
    // Background work waits until the answer is sent, not for the browser's close.
    std::optional<QuietTimes::Answering> answering(std::in_place, context.quiet);
    // routedRequest runs as an argument, before answerFromWorker enters its try block, so a target
    // that is not a URI reference raises its failure out of serve and no 500 answer is sent.
    Response answer = answerFromWorker(context, routedRequest(context, std::get<Request>(read)));
    logTimeInterval(log, "send to browser", [&] {
        respondHTTP(stream, answer);
        answering.reset();
        closeHttpStream(stream);
    });
}

}  // namespace

void handleconnection(const ConnectionContext& context, BrowserConnection& connection) {
    ClosedAtEnd closer{connection.stream};
    logTimeInterval(context.serverLog, "handleconnection", [&] { serve(context, connection); });
}

bool namesLoopback(std::string_view host) {
    std::string lowered = asciiLowered(withoutBlanks(host));
    std::string_view name = lowered;
    // "localhost:8080" gives 9 and "[::1]:80" gives 5. Without a colon the result is npos and the
    // whole text is the name. A missing "]" makes npos + 1 wrap round to 0, and a text that starts
    // with a colon, such as "::1", gives 0 too.
    std::size_t nameEnd = name.starts_with('[') ? name.find(']') + 1 : name.find(':');
    if (nameEnd == 0) return false;  // an opening bracket without its closing one
    std::string_view port = nameEnd < name.size() ? name.substr(nameEnd) : std::string_view();
    name = name.substr(0, nameEnd);
    // What follows the name must be a colon and digits, so "[::1]x" is turned down; a colon with
    // nothing after it passes.
    if (!port.empty() && !(port.front() == ':' && isDigits(port.substr(1)))) return false;
    return name == "localhost" || name == "[::1]" || isLoopbackAddress(name);
}

std::optional<Response> refusal(const ReadResult<Request>& read) {
    if (const auto* failure = std::get_if<ReadFailure>(&read)) {
        if (failure->kind != ReadFailure::Kind::tooLarge) return std::nullopt;
        return refusalAnswer(413, failure->text,
                             "The request is too large for Quillgate: " + failure->text + ".");
    }
    // The loop does not stop at the first Host header, so when one is repeated, each value has to
    // name the loopback.
    for (const auto& [name, value] : std::get<Request>(read).headers) {
        if (asciiLowered(name) == "host" && !namesLoopback(value))
            return refusalAnswer(403,
                                 "its Host header names another computer: " + printed(value.substr(0, 80)),
                                 "Quillgate answers only requests addressed to this computer, such as "
                                 "http://localhost/ or http://127.0.0.1/.");
    }
    return std::nullopt;
}

Uri requestUriOf(const Uri& target) {
    std::string text = target.toString();
    // Counts the slashes to drop, leaving one: "///a" matches at 0 and 1, so the text from 2 on,
    // "/a", is parsed. Left in place, two leading slashes would make the next part a host name
    // under URI syntax.
    std::size_t slashes = 0;
    while (text.compare(slashes, 2, "//") == 0) ++slashes;
    return uriFromString(std::string_view(text).substr(slashes));
}

// The failure is taken by value, so the masking changes this copy and not the caller's.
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

// routedRequest picks the channel and answerFromWorker the worker by this same test, which keeps
// the two in step. The comparison is exact and case-sensitive, and covers the path without the
// query.
bool isChatRequest(const Uri& requestUri) {
    const std::string& path = requestUri.path;
    return path == "/favicon.ico" || path == "/newchatmessages.php" || path == "/submitnewchat.php";
}

Response failureAnswer(const std::exception_ptr& failure) {
    return plainErrorResponse(500, "Error:\n\n" + displayText(failure));
}

}  // namespace qg
