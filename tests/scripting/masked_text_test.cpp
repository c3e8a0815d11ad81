// Secrets in texts of a script's making, masked for the console and the logs.
#include "scripting/masked_text.h"

#include <gtest/gtest.h>

namespace qg {
namespace {

TEST(MaskedTextTest, SecretValuesAreMaskedInQueriesAndPrintedPairs) {
    const std::pair<const char*, const char*> cases[] = {
        {"unknown url /p?pwd=abc&x=1", "unknown url /p?pwd=***&x=1"},
        {"a=1&oldPassword=s3cret#frag", "a=1&oldPassword=***#frag"},
        {"response=xyz) and pwd=", "response=***) and pwd=***"},
        {"[(\"pwd\",\"abc\"),(\"a\",\"1\"),(\"newpassword\", \"x\\\"y\")]",
         "[(\"pwd\",\"***\"),(\"a\",\"1\"),(\"newpassword\", \"***\")]"},
        {"mypwd=1 pwds=2 x=pwd", "mypwd=1 pwds=2 x=pwd"},
        {"(\"pwd\" unterminated", "(\"pwd\" unterminated"},
        {"", ""},
    };
    for (const auto& [text, masked] : cases) EXPECT_EQ(maskSecretsInText(text), masked) << text;
}

}  // namespace
}  // namespace qg
