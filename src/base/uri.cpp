// Parsing and printing URIs, through Boost.URL.
#include "base/uri.h"

#include <boost/url/src.hpp>  // the library's one compiled copy in the program

#include "base/failure.h"
#include "base/literal.h"

namespace qg {
namespace {

Uri fromView(const boost::urls::url_view& view) {
    Uri uri;
    if (view.has_scheme()) uri.scheme = std::string(view.scheme());
    if (view.has_authority()) uri.authority = std::string(view.encoded_authority());
    uri.path = std::string(view.encoded_path());
    if (view.has_query()) uri.query = "?" + std::string(view.encoded_query());
    if (view.has_fragment()) uri.fragment = "#" + std::string(view.encoded_fragment());
    return uri;
}

// The authority without its user information: host [":" port].
std::string_view hostAndPort(const std::optional<std::string>& authority) {
    if (!authority) return {};
    std::string_view rest = *authority;
    if (auto at = rest.find('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    return rest;
}

// Where the host ends: after an IP literal's "]", else at the last ":".
std::size_t hostEnd(std::string_view hostPort) {
    if (hostPort.starts_with('[')) {
        auto close = hostPort.find(']');
        return close == std::string_view::npos ? hostPort.size() : close + 1;
    }
    auto colon = hostPort.rfind(':');
    return colon == std::string_view::npos ? hostPort.size() : colon;
}

}  // namespace

std::optional<Uri> Uri::parseReference(std::string_view text) {
    auto view = boost::urls::parse_uri_reference(text);
    if (!view) return std::nullopt;
    return fromView(*view);
}

std::optional<Uri> Uri::parseAbsolute(std::string_view text) {
    auto view = boost::urls::parse_absolute_uri(text);
    if (!view) return std::nullopt;
    return fromView(*view);
}

std::string Uri::host() const {
    std::string_view hostPort = hostAndPort(authority);
    return std::string(hostPort.substr(0, hostEnd(hostPort)));
}

std::optional<std::string> Uri::port() const {
    std::string_view hostPort = hostAndPort(authority);
    std::size_t end = hostEnd(hostPort);
    if (end + 1 >= hostPort.size()) return std::nullopt;
    return std::string(hostPort.substr(end + 1));
}

std::string Uri::toString() const {
    std::string text;
    if (scheme) text += *scheme + ":";
    if (authority) text += "//" + *authority;
    text += path;
    text += query;
    text += fragment;
    return text;
}

Uri uriFromString(std::string_view text) {
    if (auto uri = Uri::parseReference(text)) return *uri;
    throw Failure("not a URI reference: " + printed(text));
}

}  // namespace qg
