#include "base/pattern.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace qg {
namespace {

using Matches = std::vector<MatchGroups>;

TEST(Pattern, MatchesPosixExtendedLeftmostLongest) {
    struct Case {
        const char* pattern;
        std::string subject;
        Matches matches;
    };
    const Case cases[] = {
        {"a(b)?", "ac", {{""}}},
        {"(a|ab)(c|bcd)(d*)", "abcd", {{"ab", "c", "d"}}},  // the earlier group takes the longest
        {"(a|ab)", "abab", {{"ab"}, {"ab"}}},
        {"x([0-9]+)", "x1 x22 y3 x333", {{"1"}, {"22"}, {"333"}}},
        {"a.b", "a\nb", {MatchGroups{}}},     // "." matches a line break
        {"a[^x]b", "a\nb", {MatchGroups{}}},  // and so does a negated bracket
        {"^b", "a\nb", {}},                   // "^" anchors only at the start of the whole text
        {"a$", "a\nb", {}},                   // "$" only at its end
        {"^(a)", "ab", {{"a"}}},
        {"\\(([a-z]+)\\?\\)", "f(x?)", {{"x"}}},
        {"\\w(\\d)", "w1 wd", {{"d"}}},     // a backslash makes any character literal
        {"[\\]]", "\\]", {MatchGroups{}}},  // no escapes inside brackets
        {"[[:digit:]]+", "ab12c", {MatchGroups{}}},
        {"\\{([0-9]+)\\}", "{12}", {{"12"}}},
        {"B", "abc", {}},  // case counts
        {"(x)|(y)", "y", {{"", "y"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(matchGroups(c.pattern, c.subject), c.matches) << c.pattern;
}

TEST(Pattern, GetMatchStrWantsOneMatchWithOneGroup) {
    const std::string page = "<script>var rollover = 1,234,567;</script>";
    EXPECT_EQ(getMatchStr("var rollover = ([0-9,]+);", page), "1,234,567");

    Pattern twoGroups("(a)(b)");
    EXPECT_EQ(twoGroups.text(), "(a)(b)");
    struct Case {
        const char* pattern;
        std::string subject;
    };
    const Case failing[] = {
        {"var rollover = ([0-9,]+);", page + page},
        {"var rollover = ([0-9,]+);", "nothing"},
        {"(a)(b)", "ab"},
        {"ab", "ab"},
    };
    for (const auto& c : failing) {
        try {
            getMatchStr(c.pattern, c.subject);
            ADD_FAILURE() << c.pattern;
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), std::string("getMatchStr error: ") + c.pattern);
        }
    }
}

TEST(Pattern, CompiledOnceUsedOften) {
    Pattern pattern("id=([0-9]+)");
    EXPECT_EQ(getMatchStr(pattern, "id=5"), "5");
    EXPECT_EQ(getMatchStr(pattern, "x id=77 y"), "77");
    Pattern moved = std::move(pattern);
    EXPECT_EQ(moved.matchAll("id=1 id=2"), (Matches{{"1"}, {"2"}}));
}

TEST(Pattern, BadPatternIsAFailure) {
    EXPECT_THROW(Pattern("a{"), Failure);
    EXPECT_THROW(Pattern("(a"), Failure);
    EXPECT_THROW(matchGroups("[a", "a"), Failure);
}

TEST(Pattern, LargeSubject) {
    std::string page(1 << 20, 'x');
    page.insert(page.size() / 2, "<centeR>");
    EXPECT_EQ(matchGroups("(<center>)", page), Matches{});
    EXPECT_EQ(matchGroups("<cente(R)>", page), Matches{{"R"}});
}

}  // namespace
}  // namespace qg
