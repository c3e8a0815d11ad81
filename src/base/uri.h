#pragma once
// URIs after RFC 3986, kept in their encoded form. Parsing and printing use
// Boost.URL; reference resolution (section 5.2) is our own, on the encoded parts,
// so that "%2f" stays "%2f".
#include <optional>
#include <string>
#include <string_view>

namespace qg {

struct Uri {
    std::optional<std::string> scheme;     // without the ":"
    std::optional<std::string> authority;  // without the "//": [userinfo "@"] host [":" port]
    std::string path;                      // as encoded; may be empty
    std::string query;                     // with its leading "?", empty when there is none
    std::string fragment;                  // with its leading "#", empty when there is none

    // A URI reference: absolute, or relative such as "/main.php?x=1".
    static std::optional<Uri> parseReference(std::string_view text);
    // An absolute URI: a scheme, and no fragment.
    static std::optional<Uri> parseAbsolute(std::string_view text);

    std::string host() const;                 // empty without an authority
    std::optional<std::string> port() const;  // the digits after the host's ":", if any
    std::string toString() const;
    bool operator==(const Uri&) const = default;
};

// Resolves a reference against an absolute base (RFC 3986 section 5.2).
Uri resolveReference(const Uri& base, const Uri& reference);

// Parses a URI reference; a text that is not one is a Failure.
Uri uriFromString(std::string_view text);

}  // namespace qg
