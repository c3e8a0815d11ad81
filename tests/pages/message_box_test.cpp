/*
 * Checks where a message box is put into a page. With a main block that has text on both sides and
 * closing tags after it, the framed box goes right before the last such block; otherwise a bare
 * message goes in front of the whole text. Fixed cases spell out the rule, and a second test
 * compares the function with a pattern over many generated pages.
 */
#include "pages/message_box.h"

#include <gtest/gtest.h>

#include "base/pattern.h"

namespace qg {
namespace {

const std::string marker = "<div style='overflow: auto'><center><table";
const std::string box =
    "<center><table width=95%><tr><td><pre style=\"color: red\">oops</pre></td></tr></table></center><br>";
const std::string fallback = "<pre style=\"color: red\">oops</pre>";

TEST(MessageBox, GoesBeforeTheLastMainBlockOrInFrontOfTheWholeText) {
    struct Case {
        std::string name;
        std::string page;
        std::string result;
    };
    // At least one character is needed before the marker and one between it and the closing tags;
    // the rows that miss either expect the bare form in front. With two markers the last one
    // counts.
    const Case cases[] = {
        {"marker once", "<html><body>" + marker + "<tr>x</tr></body></html>",
         "<html><body>" + box + marker + "<tr>x</tr></body></html>"},
        {"text after the closing tags", "<b>" + marker + "x</body></html>\r\n",
         "<b>" + box + marker + "x</body></html>\r\n"},
        {"line breaks around the marker", "a\n" + marker + "\nb</body></html>",
         "a\n" + box + marker + "\nb</body></html>"},
        {"marker twice", "a" + marker + "1" + marker + "2</body></html>",
         "a" + marker + "1" + box + marker + "2</body></html>"},
        {"marker at the first character", marker + "x</body></html>", fallback + marker + "x</body></html>"},
        {"nothing between marker and closing tags", "a" + marker + "</body></html>",
         fallback + "a" + marker + "</body></html>"},
        {"no closing tags after the marker", "a</body></html>" + marker + "x",
         fallback + "a</body></html>" + marker + "x"},
        {"no mark-up", "plain", fallback + "plain"},
        {"empty page", "", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(addErrorMessageToPage("oops", c.page), c.result);
    }
}

// The box goes where the page's main block is found by the pattern
// "^(.+)(MARKER)(.+)(</body></html>)(.*)$", matched leftmost-longest; the
// search must agree with it wherever markers and closing tags repeat.
TEST(MessageBox, AgreesWithTheInsertionPatternOnRepeatedMarkers) {
    const Pattern pattern("^(.+)(<div style='overflow: auto'><center><table)(.+)(</body></html>)(.*)$");
    const std::string end = "</body></html>";
    // Four places with five choices each give 625 pages. The fixed tail repeats c and b after a
    // last marker: if both are closing tags, the first pair counts as the text in between and the
    // second ends the page, so the pattern still matches.
    const std::string pieces[] = {marker, end, "x", "\n", ""};
    for (const std::string& a : pieces)
        for (const std::string& b : pieces)
            for (const std::string& c : pieces)
                for (const std::string& d : pieces) {
                    std::string page = a + b + c + d + "y" + marker + c + b;
                    auto matches = pattern.matchAll(page);
                    std::string expected = fallback + page;
                    if (matches.size() == 1) {
                        const MatchGroups& g = matches.front();
                        // The groups count from 0, without the whole match: g[0] is the text
                        // before the marker and g[1] the marker, so the box goes between them.
                        expected = g[0] + box + g[1] + g[2] + g[3] + g[4];
                    }
                    SCOPED_TRACE(page);
                    EXPECT_EQ(addErrorMessageToPage("oops", page), expected);
                }
}

TEST(MessageBox, MessageAndColourGoInUnchanged) {
    // The page "x" has no main block, so the bare form shows the colour and the text, mark-up and
    // line break included, as they were given.
    EXPECT_EQ(addMessageToPage("green", "<b>done</b>\nline 2", "x"),
              "<pre style=\"color: green\"><b>done</b>\nline 2</pre>x");
}

TEST(MessageBox, GoesIntoAFiveMegabytePage) {
    // A row has 22 characters, so the loop stops after 113,637 rows at 2,500,014 characters; the
    // body is used on both sides of the marker, which makes about five million.
    std::string body;
    while (body.size() < 2'500'000) body += "<tr><td>row\n</td></tr>";
    std::string page = "<html><body>" + body + marker + body + "</body></html>";
    std::string result = addErrorMessageToPage("oops", page);
    EXPECT_EQ(result, "<html><body>" + body + box + marker + body + "</body></html>");
}

}  // namespace
}  // namespace qg
