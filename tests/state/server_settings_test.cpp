/*
 * Checks how a character's lasting state is written to a JSON copy and loaded back. A copy holds
 * the character, ascension and day sets, each with a label saying whose it is, and the turns
 * played when it was made. Loading first compares the turns, then goes through the levels in that
 * order and stops at the first label that does not match the session. The result lists what was
 * loaded, progress goes to standard output, and a load that throws must leave the state untouched.
 */
#include "state/server_settings.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>

#include "base/failure.h"
#include "base/literal.h"

namespace qg {
namespace {

// Each call builds a new state, so a test can change one and compare it with another. The
// ascension and day are texts that a test can make unreadable, and the quoted entry exercises
// escaping.
StateRef bobsState(std::string ascension = "12", std::string day = "3") {
    StateSets sets;
    sets.request = {{"scratch", "r"}};
    sets.session = {{"character", "Bob"}, {"ascension number", ascension}, {"day", day}, {"pwd", "abc"}};
    sets.character = {{"run automation scripts", "no"}, {"quote", "say \"hi\""}};
    sets.ascension = {{"path", "none"}};
    sets.day = {{"fight.round", "2"}};
    return std::make_shared<StateHolder>(sets);
}

std::string jsonText(const JsonValue& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// Throws instead of using a test assertion, because the function has to return a document.
JsonDocument json(std::string_view text) {
    auto document = parseJson(text);
    if (!document) throw std::runtime_error("bad test JSON");
    return std::move(*document);
}

TEST(ServerSettings, TheCopyHoldsTheThreeLastingSetsAndTheTurnsPlayed) {
    // Leading zeros are dropped: "012" and "03" appear below as "12" and "12-3".
    JsonDocument copy = makeServerSettings(bobsState("012", "03"), 500);
    // Each set is printed as one text, with entries in name order, and then stored as a JSON
    // string, so the quotes in the entry are escaped twice. The request and session sets are left
    // out, and with them the pwd entry.
    EXPECT_EQ(jsonText(copy),
              R"({"character":{"name":"Bob","state":"fromList [(\"quote\",\"say \\\"hi\\\"\"),)"
              R"((\"run automation scripts\",\"no\")]"},)"
              R"("ascension":{"ascension":"12","state":"fromList [(\"path\",\"none\")]"},)"
              R"("day":{"ascension-day":"12-3","state":"fromList [(\"fight.round\",\"2\")]"},)"
              R"("timestamp":{"turnsplayed":"500"}})");
}

TEST(ServerSettings, MakingACopyNeedsTheSessionsEntries) {
    // These three entries supply the labels of the copy, so without any one of them no copy can be
    // made.
    for (const char* missing : {"character", "ascension number", "day"}) {
        StateRef state = bobsState();
        (*state)->session.erase(missing);
        EXPECT_THROW(makeServerSettings(state, 1), UserError) << missing;
    }
    EXPECT_THROW(makeServerSettings(bobsState("12a"), 1), UserError);
    // An empty holder raises Failure, not the UserError of a missing entry.
    EXPECT_THROW(makeServerSettings(std::make_shared<StateHolder>(), 1), Failure);
}

TEST(ServerSettings, ACopyIsAppliedAsFarAsItMatchesTheSession) {
    using Edit = std::function<void(JsonDocument&)>;
    // Returns an edit that replaces one label. It captures its arguments by value because it runs
    // later, and passing the allocator makes the document keep its own copy of the text.
    auto setString = [](const char* level, const char* name, std::string value) {
        return Edit([=](JsonDocument& copy) {
            copy[level][name].SetString(value.c_str(), static_cast<rapidjson::SizeType>(value.size()),
                                        copy.GetAllocator());
        });
    };
    // A copy stamped 500 is accepted at 500 or 499 turns and is old at 501. The ascension is
    // compared as a number, so "012" matches 12 and "twelve" matches nothing, while the day label
    // is compared as text, so "012-3" does not match "12-3". A level's console line is printed
    // before its label is checked, so it also appears for the level that is then refused.
    struct Case {
        const char* what;
        Edit edit;
        int turnsNow;
        std::vector<std::string> labels;
        std::string console;
    } cases[] = {
        {"same day",
         {},
         500,
         {"account", "skills", "ascension flags", "day flags"},
         "loading character state\nloading ascension state\nloading day state\n"},
        {"made at more turns",
         {},
         499,
         {"account", "skills", "ascension flags", "day flags"},
         "loading character state\nloading ascension state\nloading day state\n"},
        {"old copy", {}, 501, {"Nothing"}, "server settings are old\n"},
        {"no timestamp",
         [](JsonDocument& copy) { copy.RemoveMember("timestamp"); },
         500,
         {"Nothing"},
         "no turnsplayed timestamp for server settings\n"},
        {"another character",
         setString("character", "name", "bob"),
         500,
         {"Nothing"},
         "loading character state\n"},
        {"ascension with a leading zero",
         setString("ascension", "ascension", "012"),
         500,
         {"account", "skills", "ascension flags", "day flags"},
         "loading character state\nloading ascension state\nloading day state\n"},
        {"another ascension",
         setString("ascension", "ascension", "11"),
         500,
         {"account", "skills"},
         "loading character state\nloading ascension state\n"},
        {"ascension not a number",
         setString("ascension", "ascension", "twelve"),
         500,
         {"account", "skills"},
         "loading character state\nloading ascension state\n"},
        {"day with a leading zero",
         setString("day", "ascension-day", "012-3"),
         500,
         {"account", "skills", "ascension flags"},
         "loading character state\nloading ascension state\nloading day state\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JsonDocument copy = makeServerSettings(bobsState(), 500);
        if (c.edit) c.edit(copy);
        StateRef state = bobsState();
        StateSets before = **state;
        (*state)->character = {{"changed", "1"}};
        (*state)->ascension = {{"changed", "2"}};
        (*state)->day = {{"changed", "3"}};
        StateSets changed = **state;

        testing::internal::CaptureStdout();
        EXPECT_EQ(loadServerSettings(state, copy, c.turnsNow), c.labels);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);

        // The character level brings two labels, the others one each, so four labels mean three
        // levels, three mean two and two mean one. A single label is "Nothing", which means none.
        std::size_t levels = c.labels.size() == 1 ? 0 : c.labels.size() - 1;
        EXPECT_EQ((*state)->character, levels >= 1 ? before.character : changed.character);
        EXPECT_EQ((*state)->ascension, levels >= 2 ? before.ascension : changed.ascension);
        EXPECT_EQ((*state)->day, levels >= 3 ? before.day : changed.day);
        // The sets that a copy does not carry must survive every outcome.
        EXPECT_EQ((*state)->request, before.request);
        EXPECT_EQ((*state)->session, before.session);
    }
}

TEST(ServerSettings, AFailingLoadLeavesTheStateAsItWas) {
    // The copies break at ever later points. In the one whose day state is "x", the character and
    // ascension parts are readable, so it shows that nothing is applied until all parts have been
    // read.
    const char* broken[] = {
        R"({"timestamp":{"turnsplayed":500}})",  // a number, not a string
        R"({"timestamp":{"turnsplayed":"many"}})",
        R"({"timestamp":{}})",
        R"({"timestamp":{"turnsplayed":"500"}})",  // no character
        R"({"timestamp":{"turnsplayed":"500"},"character":{"name":"Bob"}})",
        R"({"timestamp":{"turnsplayed":"500"},"character":{"name":"Bob","state":"fromList [(\"a\""}})",
        R"({"timestamp":{"turnsplayed":"500"},"character":{"name":"Bob","state":"fromList []"}})",  // no
                                                                                                    // ascension
        R"({"timestamp":{"turnsplayed":"500"},"character":{"name":"Bob","state":"fromList []"},)"
        R"("ascension":{"ascension":"12","state":"fromList []"},"day":{"ascension-day":"12-3","state":"x"}})",
        R"(["not", "an", "object"])",
        R"({"timestamp":"500"})",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        StateRef state = bobsState();
        StateSets before = **state;
        testing::internal::CaptureStdout();
        // With 0 turns now, the copies stamped 500 are not old, so loading gets as far as the
        // broken part.
        EXPECT_THROW(loadServerSettings(state, json(text), 0), UserError);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(**state, before);
    }
    // The empty holder is reported ahead of the missing timestamp, which on its own would give
    // "Nothing".
    EXPECT_THROW(loadServerSettings(std::make_shared<StateHolder>(), json("{}"), 0), Failure);
}

TEST(ServerSettings, UnreadableSessionNumbersFailOnlyWhereTheyAreCompared) {
    JsonDocument copy = makeServerSettings(bobsState(), 500);
    testing::internal::CaptureStdout();
    // The copy itself is good here; the session's own ascension cannot be read as a number when
    // the labels are compared.
    EXPECT_THROW(loadServerSettings(bobsState("12a"), copy, 500), UserError);
    EXPECT_THROW(loadServerSettings(bobsState("12", "x"), copy, 500), UserError);
    // At 501 turns the copy is refused as old before any label is compared, so the same unreadable
    // ascension does no harm.
    EXPECT_EQ(loadServerSettings(bobsState("12a"), copy, 501), std::vector<std::string>{"Nothing"});
    testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace qg
