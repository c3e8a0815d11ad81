// Patterns through Boost.Regex in its POSIX extended mode, which matches
// leftmost-longest with POSIX sub-match rules.
#include "base/pattern.h"

#include <boost/regex.hpp>

#include "base/failure.h"

namespace qg {
namespace {

constexpr std::string_view specialCharacters = ".[]()*+?{}|^$\\";

// The pattern as Boost reads it: outside bracket expressions, a backslash before
// an ordinary character is dropped, so that "\w" means w as in POSIX and not a
// class of Boost's own. Bracket expressions pass unchanged.
std::string withPosixEscapes(std::string_view pattern) {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            if (specialCharacters.find(pattern[i + 1]) != std::string_view::npos) out += '\\';
            out += pattern[i + 1];
            i += 2;
        } else if (c == '[') {
            std::size_t end = i + 1;
            if (end < pattern.size() && pattern[end] == '^') ++end;
            if (end < pattern.size() && pattern[end] == ']') ++end;
            while (end < pattern.size() && pattern[end] != ']') {
                // "[:alpha:]", "[=a=]" and "[.a.]" may hold a "]" of their own.
                if (pattern[end] == '[' && end + 1 < pattern.size() &&
                    std::string_view(":=.").find(pattern[end + 1]) != std::string_view::npos) {
                    char kind = pattern[end + 1];
                    std::size_t close = pattern.find(std::string{kind, ']'}, end + 2);
                    end = close == std::string_view::npos ? pattern.size() : close + 2;
                } else {
                    ++end;
                }
            }
            end = std::min(end + 1, pattern.size());
            out.append(pattern, i, end - i);
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace

struct Pattern::Compiled {
    std::string text;
    boost::regex regex;
};

Pattern::Pattern(std::string_view pattern) {
    constexpr auto syntax = boost::regex::extended & ~boost::regex::collate;
    try {
        compiled_ = std::make_unique<Compiled>(
            Compiled{std::string(pattern), boost::regex(withPosixEscapes(pattern), syntax)});
    } catch (const boost::regex_error& e) {
        throw Failure("pattern does not compile: " + std::string(pattern) + " (" + e.what() + ")");
    }
}

Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

const std::string& Pattern::text() const { return compiled_->text; }

std::vector<MatchGroups> Pattern::matchAll(std::string_view subject) const {
    const char* begin = subject.empty() ? "" : subject.data();
    std::vector<MatchGroups> matches;
    try {
        boost::cregex_iterator it(begin, begin + subject.size(), compiled_->regex, boost::match_single_line);
        for (; it != boost::cregex_iterator(); ++it) {
            MatchGroups groups;
            for (std::size_t i = 1; i < it->size(); ++i)
                groups.push_back((*it)[i].matched ? (*it)[i].str() : "");
            matches.push_back(std::move(groups));
        }
    } catch (const std::runtime_error& e) {
        // Boost gives up on a match that would take too long or too much memory.
        throw Failure("pattern match failed: " + compiled_->text + " (" + e.what() + ")");
    }
    return matches;
}

std::vector<MatchGroups> matchGroups(std::string_view pattern, std::string_view subject) {
    return Pattern(pattern).matchAll(subject);
}

std::string getMatchStr(const Pattern& pattern, std::string_view subject) {
    auto matches = pattern.matchAll(subject);
    if (matches.size() != 1 || matches[0].size() != 1)
        throw UserError("getMatchStr error: " + pattern.text());
    return std::move(matches[0][0]);
}

std::string getMatchStr(std::string_view pattern, std::string_view subject) {
    return getMatchStr(Pattern(pattern), subject);
}

}  // namespace qg
