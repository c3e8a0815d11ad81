#include "http/answers.h"

#include <gtest/gtest.h>

#include "base/literal.h"

namespace qg {
namespace {

std::string shown(const Response& r) {
    return std::to_string(r.status) + " " + printed(r.reason) + " " + printed(r.headers) + " " +
           printed(r.body);
}

TEST(Answers, PutTheExtraHeadersFirstAndMergeNothing) {
    Headers contentType = {{"Content-Type", "text/html; charset=UTF-8"}};
    EXPECT_EQ(
        shown(htmlResponse("<p>", contentType)),
        R"(200 "" [("Content-Type","text/html; charset=UTF-8"),("Content-Type","text/html; charset=UTF-8"),)"
        R"(("Cache-Control","no-cache")] "<p>")");
    EXPECT_EQ(shown(okResponse("chat", {})), R"(200 "" [] "chat")");
    EXPECT_EQ(shown(okResponse("", {{"x-Own", "1"}})), R"(200 "" [("x-Own","1")] "")");
    EXPECT_EQ(shown(redirectResponse("", {{"Location", "/main.php"}})),
              R"(302 "" [("Location","/main.php"),("Content-Type","text/html; charset=UTF-8"),)"
              R"(("Cache-Control","no-cache")] "")");
}

}  // namespace
}  // namespace qg
