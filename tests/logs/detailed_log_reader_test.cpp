/*
 * Feeds made-up log lines to the detailed log reader at its three levels: the status JSON, a
 * single line and a whole log. The helpers build a usual entry, change one key of it and print it
 * as a line, so each case differs from a good line in one known way. Two outcomes are kept apart
 * throughout: a line that gives no record but lets the reading go on, and a line that fails it
 * with Failure. The trace written to stdout is part of what is checked, so the helpers return it
 * next to the result.
 */
#include "logs/detailed_log_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "base/literal.h"

namespace qg {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// The turns go into the JSON as they are, so the caller picks the JSON type: 41 is a number, "41"
// in quotes a text and true a boolean.
std::string statusJson(const std::string& turns, const std::string& name = "Forest",
                       const std::string& link = "adventure.php?snarfblat=15") {
    return R"({"status":{"turnsthisrun":)" + turns + R"(,"lastadv":{"name":")" + name + R"(","link":")" +
           link + R"("}}})";
}

// An entry as the page-load log writes it, for the given turns and requested URL.
LogEntry entry(const std::string& turns, const std::string& url = "/adventure.php?snarfblat=15") {
    // The forms differ by key: status, session id and page text are printed literals with quotes
    // and escapes, while the time and the URLs stand bare.
    return {
        {"time", "2011-05-01 12:00:00.5 UTC"},
        {"type", printed("page load")},
        {"status", printed(statusJson(turns))},
        {"state", "Nothing"},
        {"session id", printed("0123")},
        {"requested url", url},
        {"parameters", "Nothing"},
        {"retrieved url", url},
        {"page text", printed("<html>page</html>")},
    };
}

// Replaces the value of the first entry with this key, or removes that entry when no value is
// given. A key that is absent is appended, so removing needs a key that is there.
LogEntry with(LogEntry e, const std::string& key, std::optional<std::string> value) {
    for (auto it = e.begin(); it != e.end(); ++it) {
        if (it->first != key) continue;
        if (value)
            it->second = *value;
        else
            e.erase(it);
        // Returning here also matters after the erase, which leaves the iterator invalid.
        return e;
    }
    e.emplace_back(key, *value);
    return e;
}

std::string line(const LogEntry& e) { return printed(e); }

struct Read {
    std::optional<LogRecord> record;
    std::string console;
};

// Meant for lines that can be read: an exception would leave the capture open, so the tests that
// expect Failure capture for themselves.
Read readLine(const std::string& text, std::int64_t number = 3) {
    CaptureStdout();
    auto record = readLogRecord(number, text);
    // Braces evaluate from left to right and the record is already read, so the console text is
    // complete when it is fetched.
    return {std::move(record), GetCapturedStdout()};
}

TEST(DetailedLogReader, AnEntryGivesItsRecordAndATraceLine) {
    auto read =
        readLine(line(with(entry("41"), "parameters", printed(std::optional(FormParams{{"a", "1"}})))));
    ASSERT_TRUE(read.record);
    EXPECT_EQ(read.record->turnsThisRun, 41);
    EXPECT_EQ(read.record->requestedUrl, uriFromString("/adventure.php?snarfblat=15"));
    EXPECT_EQ(read.record->parameters, (FormParams{{"a", "1"}}));
    EXPECT_EQ(read.record->lastAdventure,
              (std::pair<std::string, std::string>("Forest", "adventure.php?snarfblat=15")));
    // The trace holds the line number, turns, requested URL and time, with Just or Nothing for a
    // value that was read or not.
    EXPECT_EQ(read.console, "(3,Just 41,Just /adventure.php?snarfblat=15,Just 2011-05-01 12:00:00.5 UTC)\n");
}

TEST(DetailedLogReader, TheTraceLineMasksTheSecretsOfTheAddress) {
    auto read = readLine(line(entry("41", "/inv_use.php?pwd=0123abc&whichitem=1&password=hunter2")));
    ASSERT_TRUE(read.record);
    // Only the trace is masked; the record keeps the address whole, because later steps work on
    // the real one.
    EXPECT_EQ(read.record->requestedUrl,
              uriFromString("/inv_use.php?pwd=0123abc&whichitem=1&password=hunter2"));
    EXPECT_EQ(
        read.console,
        "(3,Just 41,Just /inv_use.php?pwd=***&whichitem=1&password=***,Just 2011-05-01 12:00:00.5 UTC)\n");
}

TEST(DetailedLogReader, EntriesThatGiveNoRecord) {
    struct Case {
        const char* what;
        LogEntry entry;
        std::string trace;
    };
    // Most cases still trace all values: the trace shows what was readable, not whether a record
    // came of it. Only a bad status or requested URL turns its own field into Nothing.
    const std::string usual = "(3,Just 41,Just /adventure.php?snarfblat=15,Just 2011-05-01 12:00:00.5 UTC)\n";
    const std::vector<Case> cases = {
        {"no status", with(entry("41"), "status", std::nullopt),
         "(3,Nothing,Just /adventure.php?snarfblat=15,Just 2011-05-01 12:00:00.5 UTC)\n"},
        {"a fight's stand-in page", with(entry("41"), "page text", printed("no|in a fight")), usual},
        {"no parameters key", with(entry("41"), "parameters", std::nullopt), usual},
        {"unreadable parameters", with(entry("41"), "parameters", "Just [(\"a\")]"), usual},
        {"no page text", with(entry("41"), "page text", std::nullopt), usual},
        {"a page text that is no printed text", with(entry("41"), "page text", "page"), usual},
        {"no retrieved url", with(entry("41"), "retrieved url", std::nullopt), usual},
        {"a requested url that is no URI", with(entry("41"), "requested url", "/a b.php"),
         "(3,Just 41,Nothing,Just 2011-05-01 12:00:00.5 UTC)\n"},
        {"a status that is no printed text", with(entry("41"), "status", statusJson("41")),
         "(3,Nothing,Just /adventure.php?snarfblat=15,Just 2011-05-01 12:00:00.5 UTC)\n"},
    };
    for (const auto& c : cases) {
        auto read = readLine(line(c.entry));
        EXPECT_FALSE(read.record) << c.what;
        EXPECT_EQ(read.console, c.trace) << c.what;
    }
}

TEST(DetailedLogReader, RecordsDespiteOddValues) {
    // The fight marker counts only when it is the whole page text; inside a longer page it means
    // nothing.
    EXPECT_TRUE(readLine(line(with(entry("41"), "page text", printed("x no|in a fight x")))).record);
    // The time appears in the trace alone, so an unreadable one does not cost the record.
    EXPECT_TRUE(readLine(line(with(entry("41"), "time", "yesterday"))).record);
    auto relative = readLine(line(entry("41", "/inventory.php?which=2")));
    ASSERT_TRUE(relative.record);
    EXPECT_EQ(relative.record->requestedUrl.path, "/inventory.php");
    auto noParameters = readLine(line(entry("41")));
    ASSERT_TRUE(noParameters.record);
    EXPECT_FALSE(noParameters.record->parameters);
}

TEST(DetailedLogReader, TheFirstOfARepeatedKeyCounts) {
    LogEntry twice = entry("41", "/first.php");
    // The second URL is appended behind the first, so a reader that let later keys win would give
    // "/second.php".
    twice.emplace_back("requested url", "/second.php");
    auto read = readLine(line(twice));
    ASSERT_TRUE(read.record);
    EXPECT_EQ(read.record->requestedUrl.path, "/first.php");
}

TEST(DetailedLogReader, TurnsAsANumberOrAsATextHoldingOne) {
    EXPECT_EQ(statusTurnsThisRun(statusJson("41")), 41);
    EXPECT_EQ(statusTurnsThisRun(statusJson("\"41\"")), 41);
    // The fraction is cut off, not rounded: 41.7 gives 41.
    EXPECT_EQ(statusTurnsThisRun(statusJson("41.7")), 41);
    // Thirty digits do not fit in 64 bits, so the turns have to be kept as a BigInt.
    EXPECT_EQ(statusTurnsThisRun(statusJson("\"123456789012345678901234567890\"")),
              BigInt("123456789012345678901234567890"));
}

// Here the status is a proper printed text whose content is wrong. That fails the reading, while a
// status that is missing or not printed only gives no record.
TEST(DetailedLogReader, StatusesThatDoNotFitFailTheReading) {
    const std::vector<std::string> statuses = {
        "not json",
        "[1]",
        R"({"turnsthisrun":41})",
        R"({"status":"x"})",
        R"({"status":{}})",
        statusJson("\"41a\""),
        statusJson("true"),
    };
    for (const auto& status : statuses) {
        EXPECT_THROW(statusTurnsThisRun(status), Failure) << status;
        // Even for an entry that would give no record.
        auto e = with(with(entry("41"), "status", printed(status)), "page text", printed("no|in a fight"));
        CaptureStdout();
        EXPECT_THROW(readLogRecord(1, line(e)), Failure) << status;
        GetCapturedStdout();
    }
}

TEST(DetailedLogReader, ARecordNeedsTheLastAdventure) {
    // The turns are valid in all three, so the failure can come only from the last adventure:
    // missing, without a link, or with a link that is a number.
    const std::vector<std::string> statuses = {
        R"({"status":{"turnsthisrun":1}})",
        R"({"status":{"turnsthisrun":1,"lastadv":{"name":"x"}}})",
        R"({"status":{"turnsthisrun":1,"lastadv":{"name":"x","link":2}}})",
    };
    for (const auto& status : statuses) {
        CaptureStdout();
        EXPECT_THROW(readLogRecord(1, line(with(entry("1"), "status", printed(status)))), Failure) << status;
        GetCapturedStdout();
    }
}

TEST(DetailedLogReader, LinesThatAreNoEntryFailTheReading) {
    const std::string good = line(entry("41"));
    // Blanks are accepted before an entry but not after it, and a carriage return counts as such a
    // leftover here; removing it is the business of the reader that splits the lines.
    const std::vector<std::string> lines = {"", good + " ", good + "\r", "[(\"a\",1)]", "garbage"};
    for (const auto& text : lines) {
        EXPECT_THROW(readLogEntry(text), Failure) << text;
        EXPECT_THROW(readLogRecord(1, text), Failure) << text;
    }
    EXPECT_EQ(readLogEntry("  " + good), entry("41"));
    EXPECT_NO_THROW(readLine("  " + good));
}

struct Parsed {
    std::vector<std::string> lines;
    std::string console;
};

Parsed parse(const std::string& text) {
    CaptureStdout();
    auto lines = parseDetailedLog(text);
    return {std::move(lines), GetCapturedStdout()};
}

TEST(DetailedLogReader, AnEmptyLogReadsNoRecords) {
    auto parsed = parse("");
    EXPECT_TRUE(parsed.lines.empty());
    EXPECT_EQ(parsed.console,
              "parsed length OK: 0\nlastadvstuff:\n  (/hiddencity.php,\"The Hidden City\")\n");
}

TEST(DetailedLogReader, ALogReadsIntoItsSummary) {
    std::string log = line(entry("3")) + "\n" + line(with(entry("3"), "status", std::nullopt)) + "\n" +
                      line(entry("4")) + "\n" + line(entry("5"));  // the last line without its line feed
    auto parsed = parse(log);
    EXPECT_EQ(parsed.lines, std::vector<std::string>{"[4-5] Forest"});
    EXPECT_NE(parsed.console.find("(2,Nothing,"), std::string::npos);
    // Lines are numbered as they stand in the log, so the entry at turn 5 is number 4 although it
    // is the third record.
    EXPECT_NE(parsed.console.find("(4,Just 5,"), std::string::npos);
    EXPECT_NE(parsed.console.find("parsed length OK: 3\n"), std::string::npos);
    EXPECT_EQ(parse(log + "\n").lines, parsed.lines);
}

TEST(DetailedLogReader, AnEmptyOrBrokenLineInsideTheLogFailsIt) {
    std::string good = line(entry("3"));
    // Each bad line is followed by another line, so none can pass as a torn last one. The second
    // log fails because parseDetailedLog takes only a line feed as the end of a line.
    for (const std::string& log :
         {good + "\n\n" + good + "\n", good + "\r\n" + good + "\n", good + "\n[(\n" + good}) {
        CaptureStdout();
        EXPECT_THROW(parseDetailedLog(log), Failure);
        GetCapturedStdout();
    }
}

// As the log viewer reads a file: in blocks that may cut a line anywhere, CR LF ending a line too.
TEST(DetailedLogReader, ALogHandedOverInPiecesReadsAsTheWholeText) {
    std::string log = line(entry("3")) + "\r\n" + line(entry("4")) + "\r\n" + line(entry("5")) + "\r\n";
    // The first cut falls between CR and LF. The second piece is that LF and 49 bytes of the next
    // line, so both a line end and an entry are split.
    std::size_t cr = log.find('\r');
    DetailedLogReader reader(LineEnds::crlf);
    CaptureStdout();
    reader.feed(log.substr(0, cr + 1));
    reader.feed(log.substr(cr + 1, 50));
    reader.feed(log.substr(cr + 51));
    auto lines = reader.finish();
    std::string console = GetCapturedStdout();
    EXPECT_EQ(lines, std::vector<std::string>{"[4-5] Forest"});
    EXPECT_NE(console.find("parsed length OK: 3\n"), std::string::npos);
}

TEST(DetailedLogReader, ALastLineTornByAKillIsSkipped) {
    std::string good = line(entry("3")) + "\n" + line(entry("4")) + "\n";
    // Forty bytes are no whole entry and no line feed follows, so the rest is dropped. A complete
    // last entry without a line feed does count, as in the summary test above.
    auto parsed = parse(good + line(entry("5")).substr(0, 40));
    EXPECT_EQ(parsed.lines, std::vector<std::string>{"[4] Forest"});
    EXPECT_NE(parsed.console.find("parsed length OK: 2\n"), std::string::npos);
}

}  // namespace
}  // namespace qg
