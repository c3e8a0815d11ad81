/*
 * Checks the texts that connection exceptions show, and that the mismatch text hides passwords
 * while the exception's accessors still return the full addresses.
 */
#include "session/connection_exception.h"

#include <gtest/gtest.h>

namespace qg {
namespace {

TEST(ConnectionException, DisplayTexts) {
    UrlMismatchException mismatch("/charpane.php?x=1", uriFromString("http://127.0.0.1:8080/login.php?x=2"));
    EXPECT_STREQ(mismatch.what(),
                 "Error loading URL: /charpane.php?x=1, received: http://127.0.0.1:8080/login.php?x=2");
    EXPECT_EQ(mismatch.requested(), "/charpane.php?x=1");
    EXPECT_STREQ(NotLoggedInException().what(), "Not logged in");
    EXPECT_STREQ(ApiPageException("<html>").what(), "Error loading API, page returned: <html>");
}

TEST(ConnectionException, MismatchTextMasksSecretsButKeepsTheAddresses) {
    UrlMismatchException mismatch("/inventory.php?pwd=s3cret&which=2",
                                  uriFromString("http://u:pw@host/main.php"));
    std::string text = mismatch.what();
    // Two kinds of secret are covered: the pwd query parameter of the requested URL and the
    // password in the authority of the received one.
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    EXPECT_EQ(text.find(":pw@"), std::string::npos) << text;
    // Masking applies to the display text alone; code that reads the addresses gets them
    // unaltered.
    EXPECT_EQ(mismatch.requested(), "/inventory.php?pwd=s3cret&which=2");
    EXPECT_EQ(mismatch.received().authority, "u:pw@host");
}

}  // namespace
}  // namespace qg
