/*
 * Checks URI parsing and reference resolution by turning text into Uri values and comparing their
 * components, or the text that toString builds back from them. Text that is refused gives an empty
 * result from the two parse functions but a Failure from uriFromString, so the tests that chain
 * straight on a result rely on valid input. Resolution is run against a table of references with
 * one fixed base, then against cases of its own. The tests share nothing but that constant table.
 */
#include "base/uri.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace qg {
namespace {

struct Resolution {
    const char* reference;
    const char* target;
};

// RFC 3986 section 5.4, against the base http://a/b/c/d;p?q.
const Resolution rfcExamples[] = {
    // 5.4.1 normal examples
    {"g:h", "g:h"},
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"g#s", "http://a/b/c/g#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"g;x", "http://a/b/c/g;x"},
    {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"", "http://a/b/c/d;p?q"},
    {".", "http://a/b/c/"},
    {"./", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../..", "http://a/"},
    {"../../", "http://a/"},
    {"../../g", "http://a/g"},
    // 5.4.2 abnormal examples
    {"../../../g", "http://a/g"},
    {"../../../../g", "http://a/g"},
    {"/./g", "http://a/g"},
    {"/../g", "http://a/g"},
    {"g.", "http://a/b/c/g."},
    {".g", "http://a/b/c/.g"},
    {"g..", "http://a/b/c/g.."},
    {"..g", "http://a/b/c/..g"},
    {"./../g", "http://a/b/g"},
    {"./g/.", "http://a/b/c/g/"},
    {"g/./h", "http://a/b/c/g/h"},
    {"g/../h", "http://a/b/c/h"},
    {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/./x", "http://a/b/c/g?y/./x"},
    {"g?y/../x", "http://a/b/c/g?y/../x"},
    {"g#s/./x", "http://a/b/c/g#s/./x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
    {"http:g", "http:g"},
};

TEST(Uri, ResolvesEveryExampleOfTheRfc) {
    Uri base = *Uri::parseAbsolute("http://a/b/c/d;p?q");
    for (const auto& example : rfcExamples) {
        // An unparsable reference ends the test before the dereference below, while a wrong target
        // only records a failure and the loop goes on.
        auto reference = Uri::parseReference(example.reference);
        ASSERT_TRUE(reference) << example.reference;
        EXPECT_EQ(resolveReference(base, *reference).toString(), example.target) << example.reference;
    }
}

TEST(Uri, ResolutionKeepsEncodedSlashes) {
    Uri base = *Uri::parseAbsolute("http://host/dir/page.php");
    // An encoded slash does not split a segment, so the dots remove a%2fb as a whole and leave
    // /dir/c. Decoding it first would give a/b/../c and so /dir/a/c.
    EXPECT_EQ(resolveReference(base, uriFromString("a%2fb/../c?x=%2F")).toString(),
              "http://host/dir/c?x=%2F");
    EXPECT_EQ(resolveReference(base, uriFromString("a%2Fb")).toString(), "http://host/dir/a%2Fb");
    // An empty path has no last slash to cut at, so resolution must put one in; otherwise main.php
    // would run into the host name.
    Uri noPath = *Uri::parseAbsolute("http://host");
    EXPECT_EQ(resolveReference(noPath, uriFromString("main.php")).toString(), "http://host/main.php");
}

TEST(Uri, ParsesComponents) {
    Uri uri = uriFromString("http://user:pw@www.example.com:8080/a/b.php?x=1&y=%20#top");
    EXPECT_EQ(uri.scheme, "http");
    EXPECT_EQ(uri.authority, "user:pw@www.example.com:8080");
    EXPECT_EQ(uri.host(), "www.example.com");
    EXPECT_EQ(uri.port(), "8080");
    EXPECT_EQ(uri.path, "/a/b.php");
    // The query keeps its question mark and the fragment its hash, so an empty string can mean
    // that the part is absent. The scheme and the authority lose their delimiters and use nullopt
    // for that.
    EXPECT_EQ(uri.query, "?x=1&y=%20");
    EXPECT_EQ(uri.fragment, "#top");
    EXPECT_EQ(uri.toString(), "http://user:pw@www.example.com:8080/a/b.php?x=1&y=%20#top");

    Uri relative = uriFromString("/main.php?x=2");
    EXPECT_EQ(relative.scheme, std::nullopt);
    EXPECT_EQ(relative.authority, std::nullopt);
    EXPECT_EQ(relative.host(), "");
    EXPECT_EQ(relative.port(), std::nullopt);
    EXPECT_EQ(relative.path, "/main.php");
    EXPECT_EQ(relative.query, "?x=2");

    EXPECT_EQ(uriFromString("/x?").query, "?");  // an empty query is not no query
    EXPECT_EQ(uriFromString("/x").query, "");
    // The colons inside the brackets belong to the address; only the one after the closing bracket
    // starts the port.
    EXPECT_EQ(uriFromString("http://[::1]:81/").host(), "[::1]");
    EXPECT_EQ(uriFromString("http://[::1]:81/").port(), "81");
    EXPECT_EQ(uriFromString("http://h:/").port(), std::nullopt);
    EXPECT_EQ(uriFromString("").toString(), "");
}

TEST(Uri, RejectsWhatIsNoUriReference) {
    for (const char* text : {"a b", "/x?a[1]", "/%zz", "/a|b", "http://h/\"", "/x\n"})
        EXPECT_FALSE(Uri::parseReference(text)) << text;
    EXPECT_TRUE(Uri::parseReference("/x?a%5B1%5D=2"));
    EXPECT_THROW(uriFromString("a b"), Failure);
}

// A scheme and one character after its colon: Boost.URL 1.81 miscounts these and
// stops a debug build with a failed assertion.
TEST(Uri, ReadsASchemeFollowedByOneMark) {
    Uri query = uriFromString("a:?");
    EXPECT_EQ(query.scheme, "a");
    EXPECT_EQ(query.path, "");
    EXPECT_EQ(query.query, "?");
    EXPECT_EQ(query.toString(), "a:?");
    EXPECT_EQ(uriFromString("web+x.1-2:#").fragment, "#");
    EXPECT_EQ(Uri::parseAbsolute("a:?"), query);
    // Even an empty fragment, a lone hash, keeps a URI from being absolute.
    EXPECT_FALSE(Uri::parseAbsolute("a:#"));
    // The octal escape is the byte 0xB3, which lies outside ASCII.
    for (const char* text : {"a:[", "a: ", "VU:\263", "a:\""})
        EXPECT_FALSE(Uri::parseReference(text)) << text;
    EXPECT_EQ(uriFromString("a:x").path, "x");
    EXPECT_EQ(uriFromString("a:/").path, "/");
}

TEST(Uri, AbsoluteUrisNeedASchemeAndNoFragment) {
    EXPECT_TRUE(Uri::parseAbsolute("http://www.example.com/"));
    EXPECT_TRUE(Uri::parseAbsolute("http://h/a?b"));
    EXPECT_FALSE(Uri::parseAbsolute("/main.php"));
    EXPECT_FALSE(Uri::parseAbsolute("http://h/a#b"));
}

}  // namespace
}  // namespace qg
