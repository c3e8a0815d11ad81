#include "http/page_fetch.h"

#include <algorithm>

#include "base/ascii_case.h"
#include "base/console.h"
#include "base/literal.h"
#include "base/secrets.h"
#include "http/server_exchange.h"

namespace qg {
namespace {

bool isIpAddress(std::string_view host) {
    return host.starts_with('[') ||
           (!host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos);
}

}  // namespace

bool cookieMayGoTo(const Uri& server, const Uri& target) {
    std::string own = asciiLowered(server.host());
    std::string other = asciiLowered(target.host());
    if (own == other) return true;
    if (isIpAddress(own) || isIpAddress(other)) return false;
    if (std::count(own.begin(), own.end(), '.') < 2) return false;
    std::string_view first = std::string_view(own).substr(0, own.find('.'));
    if (first != "www" && first != "dev") return false;
    std::string_view rest = std::string_view(own).substr(first.size());  // ".example.com"
    return other.size() > rest.size() && other.ends_with(rest);
}

namespace {

Uri resolveAgainstServer(const Uri& server, const Uri& address) {
    if (!server.scheme)
        throw Failure("cannot resolve " + maskUriText(printed(address), PwdMasking::mask) +
                      " against the server address " + printed(server) + ", which is not absolute");
    return resolveReference(server, address);
}

ExchangeTarget buildFor(const FetchConnection& connection, const std::optional<std::string>& cookie,
                        const Uri& uri, const std::optional<FormParams>& params) {
    bool sendCookie = cookieMayGoTo(connection.serverUri, uri);
    return buildServerRequest(connection.userAgent, sendCookie ? cookie : std::nullopt, uri, params);
}

// The cookie for the next request: the first Set-Cookie value up to its ";",
// or the current one when the answer sets none. A line break ends the value
// too, so that a server cannot add a header line to the request that follows.
std::optional<std::string> cookieStep(const Headers& headers, const std::optional<std::string>& current,
                                      std::string_view label) {
    auto set = findHeader(headers, "Set-Cookie");
    if (!set) return current;
    std::string cut = set->substr(0, set->find_first_of(";\r\n"));
    consoleLine(std::string(label) + maskCookie(cut));
    return cut;
}

bool isRedirect(const Response& answer) { return answer.status / 100 == 3; }

std::string locationOf(const Response& answer) {
    auto location = findHeader(answer.headers, "Location");
    if (!location)
        throw Failure("the server redirected with " + std::to_string(answer.status) +
                      " but gave no Location");
    return *location;
}

struct RedirectTarget {
    Uri uri;
    bool absolute;
};

// The Location value as an absolute URI, else as a reference, else as a
// reference with its blanks turned into "+".
RedirectTarget parseLocation(const std::string& value) {
    if (auto absolute = Uri::parseAbsolute(value)) return {std::move(*absolute), true};
    if (auto reference = Uri::parseReference(value)) return {std::move(*reference), false};
    std::string masked = maskUriText(value, PwdMasking::mask);
    consoleLine("parseuriref fail: " + printed(masked));
    std::string plussed = value;
    std::replace(plussed.begin(), plussed.end(), ' ', '+');
    if (auto reference = Uri::parseReference(plussed)) return {std::move(*reference), false};
    throw Failure("the server redirected to " + printed(masked) + ", which is not an address");
}

void checkRedirectCount(int followed, const FetchLimits& limits) {
    if (followed >= limits.redirects)
        throw Failure("the server redirected more than " + std::to_string(limits.redirects) + " times");
}

void appendNamed(Headers& kept, const Headers& headers, std::initializer_list<std::string_view> names) {
    for (const auto& header : headers)
        if (std::find(names.begin(), names.end(), header.first) != names.end()) kept.push_back(header);
}

FetchResult finish(Headers kept, ExchangeResult result) {
    Headers& last = result.answer.headers;
    kept.insert(kept.end(), std::make_move_iterator(last.begin()), std::make_move_iterator(last.end()));
    return {std::move(result.answer.body), std::move(result.uri), std::move(kept)};
}

// How a fetch's exchanges go: each over a connection of its own, or through the
// session's channel until a redirect to an absolute address takes it off.
enum class Route { single, pipe };

ExchangeResult exchange(Route route, const FetchConnection& connection, ExchangeTarget target,
                        const FetchLimits& limits) {
    if (route == Route::single) return simpleHTTP(target, limits.stream);
    if (connection.place) return requestViaConnchan(*connection.place, std::move(target));
    return requestViaConnchan(*connection.channel, std::move(target));
}

// The redirect's headers that the result keeps: its Set-Cookie pair off the
// channel; its Location and Set-Cookie pairs on it, unless it leaves it.
void keepRedirectHeaders(Headers& kept, const Headers& headers, Route before, Route after) {
    if (before == Route::single)
        appendNamed(kept, headers, {"Set-Cookie"});
    else if (after == Route::pipe)
        appendNamed(kept, headers, {"Location", "Set-Cookie"});
}

FetchResult fetch(Route route, const Uri& address, const std::optional<FormParams>& params,
                  const FetchConnection& connection, const FetchLimits& limits) {
    Headers kept;
    Uri next = address;
    std::optional<FormParams> form = params;
    std::optional<std::string> cookie = connection.cookie;
    for (int followed = 0;; ++followed) {
        Uri uri = resolveAgainstServer(connection.serverUri, next);
        ExchangeResult result = exchange(route, connection, buildFor(connection, cookie, uri, form), limits);
        cookie = cookieStep(result.answer.headers, cookie,
                            route == Route::pipe ? "set-cookie_pipe: " : "set-cookie_single: ");
        if (!isRedirect(result.answer)) return finish(std::move(kept), std::move(result));
        checkRedirectCount(followed, limits);
        RedirectTarget target = parseLocation(locationOf(result.answer));
        Route after = target.absolute ? Route::single : route;
        keepRedirectHeaders(kept, result.answer.headers, route, after);
        route = after;
        next = std::move(target.uri);
        form.reset();
    }
}

}  // namespace

FetchResult httpRequestSingle(const Uri& address, const std::optional<FormParams>& params,
                              const FetchConnection& connection, const FetchLimits& limits) {
    return fetch(Route::single, address, params, connection, limits);
}

FetchResult httpRequestPipe(const Uri& address, const std::optional<FormParams>& params,
                            const FetchConnection& connection, const FetchLimits& limits) {
    if (!connection.channel) throw Failure("the fetch has no connection channel to the game server");
    return fetch(Route::pipe, address, params, connection, limits);
}

}  // namespace qg
