/*
 * Checks the form encoding in both directions: reading the parameters from a URI's query, writing
 * them as a POST body, and decoding. Parameters are an ordered list of pairs, so repeated and
 * empty names survive.
 */
#include "base/form.h"

#include <gtest/gtest.h>

#include "base/uri.h"

namespace qg {
namespace {

TEST(Form, QueryParameters) {
    struct Case {
        const char* uri;
        std::optional<FormParams> params;
    };
    // No "?" gives no list at all, a bare "?" an empty one. A "&" at the end adds no pair, but an
    // empty piece before a "&" does: "&a=1" gives an empty pair and then a. Only the first "="
    // splits, so "x=1=2" has the value "1=2".
    const Case cases[] = {
        {"/main.php", std::nullopt},
        {"/main.php?", FormParams{}},
        {"/x?a=1&a=2&b", FormParams{{"a", "1"}, {"a", "2"}, {"b", ""}}},
        {"/x?a=1&", FormParams{{"a", "1"}}},
        {"/x?&a=1", FormParams{{"", ""}, {"a", "1"}}},
        {"/x?a=1&&b=2", FormParams{{"a", "1"}, {"", ""}, {"b", "2"}}},
        {"/x?&", FormParams{{"", ""}}},
        {"/x?x=1=2", FormParams{{"x", "1=2"}}},
        {"/x?=v", FormParams{{"", "v"}}},
        {"/x?q=a+b%21", FormParams{{"q", "a b!"}}},
        {"/x?q=%2B", FormParams{{"q", "+"}}},
        {"/x?q=%e9%C3%a9", FormParams{{"q", "\xe9\xc3\xa9"}}},
        {"/x?a%3Db=c", FormParams{{"a=b", "c"}}},
        {"/x?a=1#frag", FormParams{{"a", "1"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(getUriQueryParams(uriFromString(c.uri)), c.params) << c.uri;
}

TEST(Form, EncodesAsAPostBody) {
    EXPECT_EQ(formEncode({{"action", "x y"}, {"which", "2"}}), "action=x+y&which=2");
    EXPECT_EQ(formEncode({}), "");
    // One empty pair is written as "=", which keeps it apart from the empty list above.
    EXPECT_EQ(formEncode({{"", ""}}), "=");
    EXPECT_EQ(urlEncode("aZ09-_.~"), "aZ09-_.~");
    EXPECT_EQ(urlEncode("#&=+%/?[] \xe9\n"), "%23%26%3D%2B%25%2F%3F%5B%5D+%E9%0A");
}

// Names and values hold the separators themselves, so decoding must split at "&" and "=" before it
// undoes the escapes. In "%%41" the first "%" has no two digits after it and stays; the second
// begins "%41", giving "%A".
TEST(Form, DecodingUndoesEncoding) {
    FormParams params{{"a b", "c&d=e"}, {"", "+%"}, {"\xff\x01", ""}};
    EXPECT_EQ(formDecode(formEncode(params)), params);
    EXPECT_EQ(urlDecode("a+b%20c"), "a b c");
    // A "%" without two hexadecimal digits stays; a query of a URI cannot hold one.
    EXPECT_EQ(formDecode("q=%&r=%4&s=%%41&t=%g1"),
              (FormParams{{"q", "%"}, {"r", "%4"}, {"s", "%A"}, {"t", "%g1"}}));
}

}  // namespace
}  // namespace qg
