/*
 * Checks the logs page from file names to HTML: customLogsPage lists the folder when it gets no
 * name and shows one log's summary when it gets one. The fixture writes plain or bzip2 logs into a
 * scratch folder, and its page helper discards the trace that reading a log prints.
 * parseLogFileName and logNameFromQuery are also tested alone, since they decide which files are
 * listed and which name a request may ask for. Whole pages are compared, so a change in markup,
 * order or escaping shows up here.
 */
#include "logs/log_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "base/literal.h"
#include "logs/bzip2_stream.h"
#include "logs/detailed_log_file.h"
#include "scratch_data_folder.h"

namespace qg {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Gives one complete stream, which the failure tests then cut short or extend.
std::string bzip2(std::string_view bytes) {
    std::string out;
    Bzip2Compressor compressor([&](std::string_view piece) { out.append(piece); });
    compressor.feed(bytes);
    compressor.finish();
    return out;
}

// One entry of a detailed log, at the turn and place given.
std::string entryLine(int turns, const std::string& url, const std::string& place = "Forest",
                      const std::string& link = "adventure.php?snarfblat=15",
                      const std::string& parameters = "Nothing") {
    std::string status = R"({"status":{"turnsthisrun":)" + std::to_string(turns) + R"(,"lastadv":{"name":")" +
                         place + R"(","link":")" + link + R"("}}})";
    // These six keys are enough for a record. One URL serves as both requested and retrieved, and
    // the parameters must come already in printed form, such as Nothing or Just [...].
    LogEntry entry = {
        {"time", "2011-05-01 12:00:00 UTC"}, {"status", printed(status)}, {"requested url", url},
        {"parameters", parameters},          {"retrieved url", url},      {"page text", printed("page")}};
    return printed(entry);
}

// A log whose summary is the one line "[2] Forest".
std::string forestLog(std::string_view lineEnd) {
    // A turn is credited to the record before the count rose: going from 1 to 2 gives the line for
    // turn 2, with the place named by the first entry. The second entry is needed only to show
    // that the turn was spent.
    return entryLine(1, "/adventure.php?snarfblat=15") + std::string(lineEnd) + entryLine(2, "/main.php") +
           std::string(lineEnd);
}

class LogViewer : public testing::ScratchDataFolder {
  protected:
    std::string page(const std::optional<std::string>& name) {
        CaptureStdout();
        try {
            std::string text = customLogsPage(name);
            GetCapturedStdout();
            return text;
        } catch (...) {
            // The capture must end on this path too, because a test may call page again after a
            // failure and a second open capture would abort the program.
            GetCapturedStdout();
            throw;
        }
    }
};

TEST_F(LogViewer, AnEmptyFolderListsNoRows) {
    EXPECT_EQ(page(std::nullopt), "<html><table>\n</table></html>");
}

// Characters are sorted by byte value, so capitals come before small letters: Al, Zed, a-1-b, bob.
// Ascensions run from high to low as numbers, 10 before 2, and compressed logs are set in small
// type. The last four names do not fit the pattern and get no row.
TEST_F(LogViewer, TheListingHasARowPerCharacterAndALinkPerAscension) {
    for (const char* name : {"Zed-2-detailed.txt", "Al-5-detailed.txt.bz2", "Zed-10-detailed.txt.bz2",
                             "bob-1-detailed.txt", "a-1-b-5-detailed.txt", "Zed-3-detailedXtxt",
                             "Zed-3-detailed.txt.gz", "Zed-detailed.txt", "notes.txt"}) {
        writeDetailed(name, "");
    }
    EXPECT_EQ(page(std::nullopt),
              "<html><table>\n"
              "<tr><td>Al</td><td><small><a href=\"custom-logs?which=Al-5\">5</a></small></td></tr>\n"
              "<tr><td>Zed</td><td><small><a href=\"custom-logs?which=Zed-10\">10</a></small>, "
              "<a href=\"custom-logs?which=Zed-2\">2</a></td></tr>\n"
              "<tr><td>a-1-b</td><td><a href=\"custom-logs?which=a-1-b-5\">5</a></td></tr>\n"
              "<tr><td>bob</td><td><a href=\"custom-logs?which=bob-1\">1</a></td></tr>\n"
              "</table></html>");
}

// The ascension is the last number before "-detailed", so "a-1-b" stays whole as a character.
// Leading zeros do not make it octal: 010 is 10 and 08 is 8. The temporary copy of a compression,
// a wrong character in place of a dot and an empty character name are all refused.
TEST_F(LogViewer, FileNames) {
    struct Case {
        std::string name;
        std::optional<std::string> character;
        int ascension = 0;
        bool compressed = false;
    };
    const std::vector<Case> cases = {
        {"Zed-007-detailed.txt", "Zed", 7, false},    {"a-1-b-5-detailed.txt.bz2", "a-1-b", 5, true},
        {"Zed-010-detailed.txt", "Zed", 10, false},   {"Zed-08-detailed.txt.bz2", "Zed", 8, true},
        {"Zed-3-detailed.txt.bz2.tmp", std::nullopt}, {"Zed-3-detailedXtxt", std::nullopt},
        {"Zed-3-detailed.txtXbz2", std::nullopt},     {"-3-detailed.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        auto entry = parseLogFileName(c.name);
        // The assertion ends the test on a mismatch, so the entry is not read below when it is
        // missing.
        ASSERT_EQ(entry.has_value(), c.character.has_value()) << c.name;
        if (!entry) continue;
        EXPECT_EQ(entry->character, *c.character);
        EXPECT_EQ(entry->ascension, c.ascension);
        EXPECT_EQ(entry->compressed, c.compressed);
    }
}

// One name needs two encodings: HTML entities in the cell, percent codes in the link. A bare "&"
// or "<" would break the markup in the first place and change the query in the second.
TEST_F(LogViewer, NamesAreEscapedInTheRowAndEncodedInTheLink) {
    writeDetailed("Mr. <b>&Co-4-detailed.txt", "");
    EXPECT_EQ(page(std::nullopt),
              "<html><table>\n"
              "<tr><td>Mr. &lt;b&gt;&amp;Co</td><td><a href=\"custom-logs?which=Mr%2E+%3Cb%3E%26Co-4\">4</a>"
              "</td></tr>\n</table></html>");
    // The link's name comes back from the logs page's query whole.
    EXPECT_EQ(logNameFromQuery("?which=Mr%2E+%3Cb%3E%26Co-4"), "Mr. <b>&Co-4");
}

TEST_F(LogViewer, APlainLogShowsItsSummary) {
    writeDetailed("Bob-3-detailed.txt", forestLog("\n"));
    EXPECT_EQ(page("Bob-3"), "<html><pre>[2] Forest</pre></html>");
}

// parseDetailedLog refuses a carriage return, so the viewer has to read with the CR LF setting for
// both the plain and the compressed form.
TEST_F(LogViewer, CrLfLineEndsReadAsLineFeedsInBothForms) {
    writeDetailed("Bob-3-detailed.txt", forestLog("\r\n"));
    EXPECT_EQ(page("Bob-3"), "<html><pre>[2] Forest</pre></html>");
    writeDetailed("Bob-4-detailed.txt.bz2", bzip2(forestLog("\r\n")));
    EXPECT_EQ(page("Bob-4"), "<html><pre>[2] Forest</pre></html>");
}

TEST_F(LogViewer, TheCompressedFormIsPreferred) {
    writeDetailed("Bob-3-detailed.txt", forestLog("\n"));
    // The place differs from the plain log's, so the summary tells which file was read. It is
    // Shore and not the second entry's Forest, because turn 2 belongs to the first entry.
    std::string other =
        entryLine(1, "/shore.php", "Shore", "shore.php") + "\n" + entryLine(2, "/main.php") + "\n";
    writeDetailed("Bob-3-detailed.txt.bz2", bzip2(other));
    EXPECT_EQ(page("Bob-3"), "<html><pre>[2] Shore</pre></html>");
    // Both are listed, in the order in which the folder lists them.
    std::string plain = "<a href=\"custom-logs?which=Bob-3\">3</a>";
    std::string listing = page(std::nullopt);
    // The two files tie on character and ascension, and the folder's own order is not fixed, so
    // either order passes.
    EXPECT_TRUE(listing == "<html><table>\n<tr><td>Bob</td><td>" + plain + ", <small>" + plain +
                               "</small></td></tr>\n</table></html>" ||
                listing == "<html><table>\n<tr><td>Bob</td><td><small>" + plain + "</small>, " + plain +
                               "</td></tr>\n</table></html>")
        << listing;
}

TEST_F(LogViewer, SummaryLinesAreEscapedButKeepTheirEntities) {
    std::string log = entryLine(1, "/adventure.php?snarfblat=15", "The <i>Haunted</i> &quot;Pantry&quot;") +
                      "\n" + entryLine(2, "/a.php", "", "", "Just [(\"x\",\"<script>&amp;\")]") + "\n" +
                      entryLine(3, "/main.php") + "\n";
    writeDetailed("Bob-3-detailed.txt", log);
    // Angle brackets are escaped, but entities already in the text stay as they are: &quot; does
    // not become &amp;quot;.
    EXPECT_EQ(page("Bob-3"),
              "<html><pre>[2] The &lt;i&gt;Haunted&lt;/i&gt; &quot;Pantry&quot;\n"
              "[3] /a.php ???    Just [(\"x\",\"&lt;script&gt;&amp;\")] -- ???"
              "</pre></html>");
}

TEST_F(LogViewer, ALogWithoutSummaryLinesGivesAnEmptyPage) {
    writeDetailed("Bob-3-detailed.txt", "");
    EXPECT_EQ(page("Bob-3"), "<html><pre></pre></html>");
}

TEST_F(LogViewer, ALastLineTornByAKillIsSkippedInACompressedLog) {
    // The stream itself is complete and only the text inside it is torn, so the log still shows; a
    // torn stream fails, as the next test has it.
    writeDetailed("Bob-3-detailed.txt.bz2", bzip2(forestLog("\n") + "[(\"time\",\"2011-"));
    EXPECT_EQ(page("Bob-3"), "<html><pre>[2] Forest</pre></html>");
}

TEST_F(LogViewer, LogsThatCannotBeShownFail) {
    EXPECT_THROW(page("Bob-9"), Failure);                  // neither form exists
    writeDetailed("Bob-3-detailed.txt.bz2", "not bzip2");  // no stream
    EXPECT_THROW(page("Bob-3"), Failure);
    writeDetailed("Bob-4-detailed.txt.bz2", bzip2(forestLog("\n")).substr(0, 40));  // cut short
    EXPECT_THROW(page("Bob-4"), Failure);
    writeDetailed("Bob-5-detailed.txt.bz2", bzip2(forestLog("\n")) + "x");  // something after the stream
    EXPECT_THROW(page("Bob-5"), Failure);
    // The empty line has entries after it, so it is no torn end and fails the whole log.
    writeDetailed("Bob-6-detailed.txt", "\n" + forestLog("\n"));  // an empty line
    EXPECT_THROW(page("Bob-6"), Failure);
}

// All that follows the first "which=" belongs to the name, even "&y=2". Both "+" and %20 become a
// space. Slash, backslash and colon are refused, bare or percent-coded alike, so the check has to
// look at the decoded name; otherwise a%2Fb-3 would pass and lead into another folder.
TEST(LogsPageQuery, TheChosenLogName) {
    struct Case {
        std::string query;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"?which=", std::nullopt},
        {"?which=.txt", std::nullopt},
        {"?which=Bob-3", "Bob-3"},
        {"?which=Bob-3.txt", "Bob-3"},
        {"?x=1&which=Bob-3&y=2", "Bob-3&y=2"},
        {"?which=Bob-3&which=Al-2", "Bob-3&which=Al-2"},
        {"?which=Bob-3.which=Al-2", std::nullopt},
        {"?which=Bob%20Smith-3", "Bob Smith-3"},
        {"?which=Bob+Smith-3", "Bob Smith-3"},
        {"?which=a/b-3", std::nullopt},
        {"?which=a%2Fb-3", std::nullopt},
        {"?which=a\\b-3", std::nullopt},
        {"?which=a%5Cb-3", std::nullopt},
        {"?which=C:Bob-3", std::nullopt},
        {"?which=C%3ABob-3", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(logNameFromQuery(c.query), c.name) << c.query;
}

}  // namespace
}  // namespace qg
