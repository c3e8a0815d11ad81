// The one-shot exchange: a connection of its own for one request.
#include <stop_token>

#include "base/console.h"
#include "base/secrets.h"
#include "base/version.h"
#include "http/server_exchange.h"

namespace qg {
namespace {

// The request head as the console may show it: cookie values and the query's
// secrets masked, without the empty line that ends it.
std::string maskedRequestHead(const Request& request) {
    std::string out =
        request.method + " " + maskUriText(request.target.toString(), PwdMasking::mask) + " HTTP/1.1";
    for (const auto& [name, value] : request.headers) {
        bool cookie = findHeaderNoCase({{name, value}}, "Cookie").has_value();
        out += "\r\n" + name + ": " + (cookie ? maskCookie(value) : value);
    }
    return out;
}

// The read failure as the one-shot result prints it: "Left ErrorClosed", "Left (ErrorParse \"...\")".
std::string printedLeft(const ReadFailure& failure) {
    std::string form = printReadFailure(failure);
    bool carriesText = failure.kind != ReadFailure::Kind::reset && failure.kind != ReadFailure::Kind::closed;
    return carriesText ? "Left (" + form + ")" : "Left " + form;
}

}  // namespace

ExchangeResult simpleHTTP(const ExchangeTarget& target, StreamLimits limits, const std::stop_token& stop) {
    TcpStream stream = openTCPConnection(target.uri, limits);
    std::stop_callback interrupt(stop, [&stream] { stream.interrupt(); });
    stream.startAnswerClock();
    stream.write(printRequestHead(target.request), target.request.body);
    ReadResult<Response> answer = readResponse(stream, target.request);
    stream.close();
    if (auto* failure = std::get_if<ReadFailure>(&answer)) {
        std::string result = printedLeft(*failure);
        consoleLine("simpleHTTP: " + result + " while downloading " + maskedRequestHead(target.request));
        throw Failure("simpleHTTP [" + result + "]");
    }
    return {target.uri, std::move(std::get<Response>(answer))};
}

DownloadAnswer downloadOnce(const Uri& uri) { return downloadOnce(uri, std::stop_token{}); }

DownloadAnswer downloadOnce(const Uri& uri, const std::stop_token& stop) {
    Response answer =
        simpleHTTP(buildServerRequest(std::string(programUserAgent), std::nullopt, uri, std::nullopt), {},
                   stop)
            .answer;
    return {answer.status, std::move(answer.body)};
}

std::string downloadUri(const Uri& uri) { return downloadOnce(uri).body; }

}  // namespace qg
