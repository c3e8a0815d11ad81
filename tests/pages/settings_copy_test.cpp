/*
 * Checks how actionBarWithSettings joins a parsed settings value into an action bar given as JSON
 * text. One test runs a table of bars and compares the whole resulting text, so member order,
 * number spelling and escapes all count. The other gives it texts that must end in a Failure.
 */
#include "pages/settings_copy.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/json.h"

namespace qg {
namespace {

TEST(ActionBarWithSettings, PutsTheProgramsMemberLastAndSendsTheOthersBackAsTheyCame) {
    auto settings = parseJson("{\"character\":{\"k\":\"v\"}}");
    ASSERT_TRUE(settings);
    const std::string ours = "\"quillgate state\":{\"character\":{\"k\":\"v\"}}";
    // A 401-digit number, beyond the largest double (about 1.8e308), so it comes back unchanged
    // only if its digits are kept.
    const std::string hugeWhole = "9" + std::string(400, '0');
    struct Case {
        const char* name;
        std::string bar;
        std::string sent;
    };
    const Case cases[] = {
        {"members around the old copy", "{\"a\":1,\"quillgate state\":{\"old\":\"x\"},\"b\":\"two\"}",
         "{\"a\":1,\"b\":\"two\"," + ours + "}"},
        {"no members", "{}", "{" + ours + "}"},
        {"the old copy twice", "{\"quillgate state\":1,\"a\":[],\"quillgate state\":{\"x\":[1,{}]}}",
         "{\"a\":[]," + ours + "}"},
        {"numbers keep their digits", "{\"big\":12345678901234567890123,\"f\":[1.50,-0.0,2E-3]}",
         "{\"big\":12345678901234567890123,\"f\":[1.50,-0.0,2E-3]," + ours + "}"},
        {"numbers beyond a double's range",
         "{\"big\":1e400,\"whichpage\":0,\"n\":[-1E+99999,2," + hugeWhole + "]}",
         "{\"big\":1e400,\"whichpage\":0,\"n\":[-1E+99999,2," + hugeWhole + "]," + ours + "}"},
        {"the name deeper down is another member's", "{\"a\":{\"quillgate state\":true,\"b\":null}}",
         "{\"a\":{\"quillgate state\":true,\"b\":null}," + ours + "}"},
        {"text with escapes and other bytes", "{\"t\":\"a\\\"b\\n\\u00e9\xff\"}",
         "{\"t\":\"a\\\"b\\n\xc3\xa9\xff\"," + ours + "}"},
    };
    for (const Case& c : cases) EXPECT_EQ(actionBarWithSettings(c.bar, *settings), c.sent) << c.name;
}

TEST(ActionBarWithSettings, FailsUnlessTheBarIsOneJsonObject) {
    auto settings = parseJson("{}");
    // The 1e400 forms show that a number too large for a double must still follow JSON's grammar
    // to its end.
    for (const char* bar : {"[]", "\"text\"", "", "{", "<html>login</html>", "{} {}", "{\"a\":1e400e5}",
                            "{\"a\":1e400.5}", "{\"a\":-1e400-}", "{\"a\":1e400 1}"})
        EXPECT_THROW(actionBarWithSettings(bar, *settings), Failure) << bar;
}

}  // namespace
}  // namespace qg
