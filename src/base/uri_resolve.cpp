// Reference resolution after RFC 3986 section 5.2, on the encoded components,
// so that an encoded "/" (%2F) never becomes a path separator.
#include "base/uri.h"

namespace qg {
namespace {

// Removes the last segment and its "/" from the output (section 5.2.4, step 2C).
void dropLastSegment(std::string& out) {
    auto slash = out.rfind('/');
    // Without a "/" everything goes, and an empty output stays empty, so a ".." above the root has
    // no effect: "/../a" gives "/a".
    out.erase(slash == std::string::npos ? 0 : slash);
}

// Section 5.2.4.
std::string removeDotSegments(std::string_view input) {
    std::string out;
    // Whole segments move from input to out until none is left. For "/a/b/../c", out grows to
    // "/a/b", falls back to "/a" at "/../", and ends as "/a/c".
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            // Leaves the second "/" in place, as it opens the next segment.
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
            // The search skips the first character, since a "/" there belongs to this segment;
            // finding it would move nothing and the loop would not end.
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
    // The added "/" keeps the path from running into the host.
    if (base.authority && base.path.empty()) return "/" + path;
    auto slash = base.path.rfind('/');
    if (slash == std::string::npos) return path;
    // The base's last segment gives way: "/b/c/d" with "g" gives "/b/c/g".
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
                // A query keeps its leading "?", so a reference of just "?" is not empty here and
                // replaces the base's query.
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
    // The base's fragment is never inherited, even when the reference is empty.
    target.fragment = reference.fragment;
    return target;
}

}  // namespace qg
