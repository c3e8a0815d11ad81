/*
 * Checks how API answers become text, JSON documents and facts that fail only when they are used.
 * Two kinds of record feed the calls: a FakeGame answers fetches from a table keyed by address,
 * and withStatus gives a fixed status with no fetch at all. The loading tests use the first, since
 * they also check the route and the console, and the parsing tests use the second. Only one stdout
 * capture can be open at a time, so each is read back before the next one starts.
 */
#include "game/api.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "fake_game.h"
#include "session/connection_exception.h"

namespace qg {
namespace {

using testing::FakeGame;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// FakeGame looks pages up by the whole address, so a change in the order or encoding of the query
// makes the lookup throw instead of answering.
const std::string statusAddress =
    "/api.php?what=status,inventory&for=quillgate+2.21b-testing-pellam-3+by+Ostrel&format=json";

// The lambda holds its own copy of the text, so the record outlives the argument. No fetch field
// is set, so this suits only calls that need nothing but the status.
RefType withStatus(const std::string& status) {
    RefType ref;
    ref.getApiStatus = [status](const RefType&) { return status; };
    return ref;
}

// The spaces around the object must survive, which shows that the text is neither trimmed nor
// written anew from the parsed JSON.
TEST(Api, StatusIsLoadedDirectlyAndKeptAsText) {
    FakeGame game;
    game.pages[statusAddress] = {" {\"status\": {}} ", "http://game/api.php"};
    EXPECT_EQ(loadApiStatus(game.record()), " {\"status\": {}} ");
    EXPECT_EQ(game.asked, std::vector<std::string>{"fetchPageDirect " + statusAddress});
}

TEST(Api, AnswerThatIsNotTheWantedJsonIsFramedOnTheConsoleAndRaised) {
    struct Case {
        std::string text;
        bool statusAccepted;
        bool itemAccepted;
    };
    // A status must be a JSON object, while an item may be any single JSON value: [1,2] passes
    // only as an item. Two values in a row and an empty text pass as neither.
    const Case cases[] = {
        {"{}", true, true},      {"[1,2]", false, true},
        {"\"x\"", false, true},  {"<html>login</html>", false, false},
        {"{} {}", false, false}, {"", false, false},
    };
    const std::string itemAddress =
        "/api.php?what=item&for=quillgate+2.21b-testing-pellam-3+by+Ostrel&format=json&id=25";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeGame game;
        game.pages[statusAddress] = {c.text, "http://game/api.php"};
        game.pages[itemAddress] = {c.text, "http://game/api.php"};
        RefType ref = game.record();
        const std::string frame = "\n  ===\n\n" + c.text + "\n\n  ===\n\n";

        CaptureStdout();
        if (c.statusAccepted) {
            EXPECT_EQ(loadApiStatus(ref), c.text);
        } else {
            try {
                loadApiStatus(ref);
                ADD_FAILURE() << "accepted";
            } catch (const ApiPageException& e) {
                // The exception carries the bare page; the frame is for the console only.
                EXPECT_EQ(e.page(), c.text);
            }
        }
        EXPECT_EQ(GetCapturedStdout(), c.statusAccepted ? "" : "API status,inventory returned:" + frame);

        CaptureStdout();
        if (c.itemAccepted) {
            EXPECT_FALSE(loadApiItemInfo(25, ref).HasParseError());
        } else {
            EXPECT_THROW(loadApiItemInfo(25, ref), ApiPageException);
        }
        EXPECT_EQ(GetCapturedStdout(), c.itemAccepted ? "" : "API item returned:" + frame);
    }
}

// The answer came from the login page, so that failure is raised first. Were the text checked as
// JSON before it, the page would appear framed on the console.
TEST(Api, FetchFailuresPassWithoutAJsonCheck) {
    FakeGame game;
    game.pages[statusAddress] = {"<html>", "http://game/login.php"};
    CaptureStdout();
    EXPECT_THROW(loadApiStatus(game.record()), NotLoggedInException);
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST(Api, CharacterFactsAreReadEachOnItsOwn) {
    struct Case {
        std::string status;
        std::optional<std::string> name;
        std::optional<std::int64_t> ascension, rollover;
    };
    // The ascension is the count plus one, so 12 gives 13. Halves round to the even neighbour:
    // 12.5 becomes 12 and then 13, while a rollover of 13.5 becomes 14. Numbers may come as
    // strings, but "12 " with its trailing space fails, and so does the largest 64-bit count,
    // which has no successor.
    const Case cases[] = {
        {R"({"status":{"name":"Bob","ascensions":12,"rollover":1300000000}})", "Bob", 13, 1300000000},
        {R"({"status":{"name":"Bob","ascensions":"12","rollover":"1300000000"}})", "Bob", 13, 1300000000},
        {R"({"status":{"name":"Bob","ascensions":12,"rollover":"soon"}})", "Bob", 13, std::nullopt},
        {R"({"status":{"name":7,"ascensions":12.5,"rollover":13.5}})", std::nullopt, 13, 14},
        {R"({"status":{"ascensions":"12 ","rollover":true}})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"status":{"name":"Bob","ascensions":"9223372036854775807","rollover":1}})", "Bob", std::nullopt,
         1},
        {R"({"status":[]})", std::nullopt, std::nullopt, std::nullopt},
        {R"({})", std::nullopt, std::nullopt, std::nullopt},
        {R"(not json)", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // This call succeeds even for text that is not JSON; the failure waits in each field until
        // get is called.
        CharacterInfo info = getApiCharacterInfo(withStatus(c.status));
        if (c.name)
            EXPECT_EQ(info.name.get(), *c.name);
        else
            EXPECT_THROW(info.name.get(), Failure);
        if (c.ascension)
            EXPECT_EQ(info.ascension.get(), *c.ascension);
        else
            EXPECT_THROW(info.ascension.get(), Failure);
        if (c.rollover)
            EXPECT_EQ(info.rollover.get(), *c.rollover);
        else
            EXPECT_THROW(info.rollover.get(), Failure);
    }
}

TEST(Api, StatusAndInventoryMembers) {
    RefType ref = withStatus(R"({"status":{"name":"Bob"},"inventory":{"25":"3","1":2}})");
    JsonDocument status = getApiStatusInfo(ref);
    ASSERT_TRUE(status.IsObject());
    EXPECT_STREQ(status["name"].GetString(), "Bob");
    // A count may be a number or a string holding one, and the result keeps the order of the
    // members: 25 stays ahead of 1.
    EXPECT_EQ(getApiInventoryCounts(ref), (std::vector<InventoryCount>{{25, 3}, {1, 2}}));

    // A missing status and an inventory that is an array are failures, whereas an empty inventory
    // object is a valid, empty list.
    EXPECT_THROW(getApiStatusInfo(withStatus("{}")), Failure);
    EXPECT_THROW(getApiInventory(withStatus(R"({"inventory":[]})")), Failure);
    EXPECT_TRUE(getApiInventoryCounts(withStatus(R"({"inventory":{}})")).empty());
}

// A copy that recursed once per level could exhaust the stack at 200000 levels.
TEST(Api, StatusMemberNestedDeeplyIsHandedOverWithoutCopying) {
    const int depth = 200000;
    std::string deep = R"({"status":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    JsonDocument status = getApiStatusInfo(withStatus(deep));
    EXPECT_TRUE(status.IsArray());
}

TEST(Api, InventoryNamesAndCountsMustBeWholeNumbers) {
    try {
        getApiInventoryCounts(withStatus(R"({"inventory":{"abc":1}})"));
        ADD_FAILURE() << "accepted";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message().rfind("read_e error: for type ", 0), 0u) << e.message();
        EXPECT_NE(e.message().find("(\"abc\",Nothing)"), std::string::npos) << e.message();
    }
    EXPECT_THROW(getApiInventoryCounts(withStatus(R"({"inventory":{"1":"two"}})")), UserError);
}

TEST(Api, ACountOfAnyOtherKindFailsWithTheReadersMessageOnItsJsonText) {
    struct Case {
        std::string count;
        std::string shown;  // as the reader's message prints the count's text
    };
    // The count is written back as compact JSON and then quoted as a string, so the space in the
    // array goes and inner quotes and backslashes are escaped. Both members named b are kept, in
    // order.
    const Case cases[] = {
        {"null", R"("null")"},
        {"true", R"("true")"},
        {R"( [1, "a\u0000"] )", R"("[1,\"a\\u0000\"]")"},
        {R"({"b": {}, "b": []})", R"("{\"b\":{},\"b\":[]}")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        try {
            getApiInventoryCounts(withStatus(R"({"inventory":{"1":)" + c.count + "}}"));
            ADD_FAILURE() << "accepted";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(),
                      "read_e error: for type std::optional<std::int64_t>: (" + c.shown + ",Nothing)");
        }
    }
    // The failure path has to write the whole nested value into its message, so that step must
    // cope with the depth as well.
    const int depth = 200000;
    std::string deep = std::string(depth, '[') + std::string(depth, ']');
    try {
        getApiInventoryCounts(withStatus(R"({"inventory":{"1":)" + deep + "}}"));
        ADD_FAILURE() << "accepted";
    } catch (const UserError& e) {
        EXPECT_NE(e.message().find("(\"" + deep + "\",Nothing)"), std::string::npos);
    }
}

}  // namespace
}  // namespace qg
