#include "base/secrets.h"

#include <gtest/gtest.h>

namespace qg {
namespace {

TEST(Secrets, CookiesShowOnlyTheirNames) {
    EXPECT_EQ(maskCookie("PHPSESSID=abc123; other=1"), "PHPSESSID=***; other=***");
    EXPECT_EQ(maskCookie("PHPSESSID=abc; path=/; HttpOnly"), "PHPSESSID=***; path=***; ***");
    EXPECT_EQ(maskCookie("a=b=c"), "a=***");
    EXPECT_EQ(maskCookie("s3cret"), "***");  // a cookie without a name is all value
    EXPECT_EQ(maskCookie("a=1;  s3cret; ;"), "a=***;  ***; ;");
    EXPECT_EQ(maskCookie(""), "");
}

TEST(Secrets, FormFields) {
    FormParams params{{"loginname", "Bob"}, {"password", "x"}, {"newPassword2", "y"},
                      {"response", "z"},    {"pwd", "p"},      {"which", "2"}};
    EXPECT_EQ(maskFormParams(params, PwdMasking::mask), (FormParams{{"loginname", "Bob"},
                                                                    {"password", "***"},
                                                                    {"newPassword2", "***"},
                                                                    {"response", "***"},
                                                                    {"pwd", "***"},
                                                                    {"which", "2"}}));
    EXPECT_EQ(maskFormParams(params, PwdMasking::keep)[4], (FormParam{"pwd", "p"}));
    EXPECT_EQ(maskFormParams(std::optional<FormParams>{}, PwdMasking::mask), std::nullopt);
}

TEST(Secrets, AddressQueries) {
    struct Case {
        const char* uri;
        PwdMasking pwd;
        const char* masked;
    };
    const Case cases[] = {
        {"/inv_use.php?pwd=abc&which=3", PwdMasking::mask, "/inv_use.php?pwd=***&which=3"},
        {"/inv_use.php?pwd=abc&which=3", PwdMasking::keep, "/inv_use.php?pwd=abc&which=3"},
        {"http://h/login.php?password=x&response=y#f", PwdMasking::keep,
         "http://h/login.php?password=***&response=***#f"},
        {"/x?pass%77ord=1&pwd", PwdMasking::mask, "/x?pass%77ord=***&pwd"},
        {"/main.php", PwdMasking::mask, "/main.php"},
        {"/x?", PwdMasking::mask, "/x?"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskUriText(c.uri, c.pwd), c.masked) << c.uri;
}

}  // namespace
}  // namespace qg
