#include "base/ascii_case.h"
#include "base/literal.h"
#include "base/secrets.h"
#include "http/server_exchange.h"

namespace qg {

void requireHttpScheme(const Uri& uri) {
    std::string scheme = asciiLowered(uri.scheme.value_or(""));
    if (scheme == "http") return;
    std::string address = maskUriText(printed(uri), PwdMasking::mask);
    if (scheme.empty()) throw Failure("cannot fetch " + address + ": it is not an absolute http address");
    throw Failure("cannot fetch " + address + ": only http addresses are fetched, and this one is " + scheme);
}

namespace {

// A value with a line break in it would end its header line early, and what
// follows would pass for a header of its own.
void requireOneLineHeaders(const Headers& headers) {
    for (const auto& [name, value] : headers)
        if (value.find_first_of("\r\n") != std::string::npos)
            throw Failure("the request's " + name + " header holds a line break, so the request is not sent");
}

}  // namespace

ExchangeTarget buildServerRequest(const std::string& userAgent, const std::optional<std::string>& cookie,
                                  const Uri& uri, const std::optional<FormParams>& params) {
    Request request;
    std::string host = uri.host();
    if (auto port = uri.port(); port && !port->empty()) host += ":" + *port;
    request.headers.emplace_back("Host", std::move(host));
    request.headers.emplace_back("User-Agent", userAgent);
    if (cookie) request.headers.emplace_back("Cookie", *cookie);
    if (params) {
        request.method = "POST";
        request.body = formEncode(*params);
        request.headers.emplace_back("Content-Length", std::to_string(request.body.size()));
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    } else {
        request.method = "GET";
    }
    request.target.path = uri.path.empty() ? "/" : uri.path;
    request.target.query = uri.query;
    requireOneLineHeaders(request.headers);
    return {uri, std::move(request)};
}

}  // namespace qg
