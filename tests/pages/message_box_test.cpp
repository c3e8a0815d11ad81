#include "pages/message_box.h"

#include <gtest/gtest.h>

namespace qg {
namespace {

const std::string marker = "<div style='overflow: auto'><center><table";
const std::string box = "<center><table width=95%><tr><td><pre style=\"color: red\">oops</pre></td></tr></table></center><br>";
const std::string fallback = "<pre style=\"color: red\">oops</pre>";

TEST(MessageBox, GoesBeforeTheLastMainBlockOrInFrontOfTheWholeText) {
    struct Case {
        std::string name;
        std::string page;
        std::string result;
    };
    const Case cases[] = {
        {"marker once", "<html><body>" + marker + "<tr>x</tr></body></html>",
         "<html><body>" + box + marker + "<tr>x</tr></body></html>"},
        {"text after the closing tags", "<b>" + marker + "x</body></html>\r\n",
         "<b>" + box + marker + "x</body></html>\r\n"},
        {"line breaks around the marker", "a\n" + marker + "\nb</body></html>", "a\n" + box + marker + "\nb</body></html>"},
        {"marker twice", "a" + marker + "1" + marker + "2</body></html>",
         "a" + marker + "1" + box + marker + "2</body></html>"},
        {"marker at the first character", marker + "x</body></html>", fallback + marker + "x</body></html>"},
        {"nothing between marker and closing tags", "a" + marker + "</body></html>", fallback + "a" + marker + "</body></html>"},
        {"no closing tags after the marker", "a</body></html>" + marker + "x", fallback + "a</body></html>" + marker + "x"},
        {"no mark-up", "plain", fallback + "plain"},
        {"empty page", "", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(addErrorMessageToPage("oops", c.page), c.result);
    }
}

TEST(MessageBox, MessageAndColourGoInUnchanged) {
    EXPECT_EQ(addMessageToPage("green", "<b>done</b>\nline 2", "x"),
              "<pre style=\"color: green\"><b>done</b>\nline 2</pre>x");
}

TEST(MessageBox, GoesIntoAFiveMegabytePage) {
    std::string body;
    while (body.size() < 2'500'000) body += "<tr><td>row\n</td></tr>";
    std::string page = "<html><body>" + body + marker + body + "</body></html>";
    std::string result = addErrorMessageToPage("oops", page);
    EXPECT_EQ(result, "<html><body>" + body + box + marker + body + "</body></html>");
}

}  // namespace
}  // namespace qg
