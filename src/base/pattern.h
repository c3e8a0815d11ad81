#pragma once
// Pattern matching in POSIX extended syntax, leftmost-longest, the subject taken
// as one line: "." and negated brackets match line breaks, "^" and "$" anchor at
// the ends of the whole subject, and a backslash makes any character literal.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qg {

using MatchGroups = std::vector<std::string>;

// A compiled pattern; compile once where a pattern is used often.
class Pattern {
  public:
    explicit Pattern(std::string_view pattern);  // a pattern that does not compile is a Failure
    ~Pattern();
    Pattern(Pattern&&) noexcept;
    Pattern& operator=(Pattern&&) noexcept;

    // Every non-overlapping match from the left, each the texts of its capture
    // groups in order (a group that took no part gives the empty text).
    std::vector<MatchGroups> matchAll(std::string_view subject) const;
    const std::string& text() const;

  private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

std::vector<MatchGroups> matchGroups(std::string_view pattern, std::string_view subject);

// The single group of the single match; otherwise a UserError "getMatchStr error: " + pattern.
std::string getMatchStr(std::string_view pattern, std::string_view subject);
std::string getMatchStr(const Pattern& pattern, std::string_view subject);

}  // namespace qg
