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

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isScheme(std::string_view text) {
    if (text.empty() || !isAlpha(text.front())) return false;
    for (char c : text)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// A character that may stand in a path segment: unreserved, sub-delims, ":", "@", or "%".
bool isSegmentCharacter(char c) {
    return isAlpha(c) || isDigit(c) ||
           std::string_view("-._~!$&'()*+,;=:@%").find(c) != std::string_view::npos;
}

// Boost.URL 1.81 takes a scheme's ":" followed by exactly one character that
// begins no path ("a:?", "a:#", "a:[") for a path of one segment, and fails an
// assertion on it in a debug build. Such a text is read here instead: its one
// character can only open an empty query or an empty fragment.
bool isSchemeAndOneMark(std::string_view text) {
    return text.size() >= 3 && text[text.size() - 2] == ':' && isScheme(text.substr(0, text.size() - 2)) &&
           text.back() != '/' && !isSegmentCharacter(text.back());
}

std::optional<Uri> schemeAndOneMark(std::string_view text) {
    char mark = text.back();
    if (mark != '?' && mark != '#') return std::nullopt;
    Uri uri;
    uri.scheme = std::string(text.substr(0, text.size() - 2));
    (mark == '?' ? uri.query : uri.fragment) = std::string(1, mark);
    return uri;
}

}  // namespace

std::optional<Uri> Uri::parseReference(std::string_view text) {
    if (isSchemeAndOneMark(text)) return schemeAndOneMark(text);
    auto view = boost::urls::parse_uri_reference(text);
    if (!view) return std::nullopt;
    return fromView(*view);
}

std::optional<Uri> Uri::parseAbsolute(std::string_view text) {
    if (isSchemeAndOneMark(text)) {
        auto uri = schemeAndOneMark(text);
        return uri && uri->fragment.empty() ? uri : std::nullopt;
    }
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

// Reference resolution after RFC 3986 section 5.2, on the encoded components,
// so that an encoded "/" (%2F) never becomes a path separator.

namespace {

// Removes the last segment and its "/" from the output (section 5.2.4, step 2C).
void dropLastSegment(std::string& out) {
    auto slash = out.rfind('/');
    out.erase(slash == std::string::npos ? 0 : slash);
}

// Section 5.2.4.
std::string removeDotSegments(std::string_view input) {
    std::string out;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../")) {
            input.remove_prefix(3);
            dropLastSegment(out);
        } else if (input == "/..") {
            input = "/";
            dropLastSegment(out);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            auto next = input.find('/', 1);
            if (next == std::string_view::npos) next = input.size();
            out.append(input.substr(0, next));
            input.remove_prefix(next);
        }
    }
    return out;
}

// Section 5.2.3.
std::string merge(const Uri& base, const std::string& path) {
    if (base.authority && base.path.empty()) return "/" + path;
    auto slash = base.path.rfind('/');
    if (slash == std::string::npos) return path;
    return base.path.substr(0, slash + 1) + path;
}

}  // namespace

Uri resolveReference(const Uri& base, const Uri& reference) {
    Uri target;
    if (reference.scheme) {
        target.scheme = reference.scheme;
        target.authority = reference.authority;
        target.path = removeDotSegments(reference.path);
        target.query = reference.query;
    } else {
        if (reference.authority) {
            target.authority = reference.authority;
            target.path = removeDotSegments(reference.path);
            target.query = reference.query;
        } else {
            if (reference.path.empty()) {
                target.path = base.path;
                target.query = reference.query.empty() ? base.query : reference.query;
            } else {
                target.path = removeDotSegments(
                    reference.path.starts_with('/') ? reference.path : merge(base, reference.path));
                target.query = reference.query;
            }
            target.authority = base.authority;
        }
        target.scheme = base.scheme;
    }
    target.fragment = reference.fragment;
    return target;
}

}  // namespace qg
