/*
 * Hands page loads to logTurnData with a real LogRunner and real database writers, all inside a
 * scratch folder, and then reads back what was written. A test sets up a PageLoad, passes it to
 * log(), calls drain() so that queued work ends, and only then reads the detailed log, the text
 * logs or the SQLite rows. The runner, the writers and the tests meet in the shared channel and in
 * ref_, which carries the cookie and the database hand-over. Two tests call appendDetailedLogEntry
 * directly on a file laid out beforehand.
 */
#include "logs/page_load_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/literal.h"
#include "base/md5.h"
#include "logs/compression.h"
#include "logs/detailed_log_file.h"
#include "logs/log_runner.h"
#include "logs/log_viewer.h"
#include "logs/page_load_worker.h"
#include "scratch_data_folder.h"
#include "session/database_access.h"
#include "storage/database.h"
#include "storage/database_writers.h"
#include "support/damaged_database.h"

namespace qg {
namespace {

// The session's character and ascension number give the log its name: "Bob" and "12" lead to
// Bob-12-detailed.txt and Bob-12.ascension-log.sqlite3. The ascension set stays empty, so it
// prints as "fromList []".
StateSets bobState(const std::string& ascension = "12") {
    StateSets state;
    state.request = {{"r", "x"}};
    state.session = {{"character", "Bob"}, {"ascension number", ascension}, {"pwd", "abc"}};
    state.character = {{"c", "1"}};
    state.day = {{"fight.round", "2"}};
    return state;
}

// 2011-06-05 14:03:27.5 UTC, in a zone two hours ahead.
LocalTime loadTime() {
    using namespace std::chrono;
    // 27500 ms is 27.5 s, so the sum is 14:03:27.5 UTC. With the 120 minutes of the zone added,
    // the logs must show "2011-06-05 16:03:27.5 CEST".
    UtcTime utc = sys_days{year{2011} / 6 / 5} + hours{14} + minutes{3} + milliseconds{27500};
    return {utc, minutes{120}, "CEST"};
}

// One page load's arguments for logTurnData.
struct PageLoad {
    // The statuses differ (41 before, 42 after), as do the requested and retrieved URLs below, so
    // that a mix-up of two arguments shows in the logged fields.
    std::string statusBefore = R"({"turnsthisrun":"41"})";
    StateHolder stateBefore = bobState();
    std::string requestedUrl = "/inv.php?which=2";
    // Empty unless a test sets it; the logs show that as "Nothing" in the entry and as NULL in the
    // row.
    OptionalForm parameters;
    std::string retrievedUrl = "/inventory.php?which=2";
    std::string pageText = "<html>inventory</html>";
    std::string statusAfter = R"({"turnsthisrun":"42"})";
    StateHolder stateAfter = bobState();
};

class PageLoadLog : public testing::ScratchDataFolder {
  protected:
    // The base class has already made base_ and set QUILLGATE_DIRECTORY when this body runs, so
    // the text logs can go into a subfolder of the same scratch folder.
    PageLoadLog() {
        std::filesystem::create_directories(textFolder());
        runner_ = std::make_unique<LogRunner>(channel_, textFolder());
        ref_.logChannel = channel_;
        // The second cookie checks that only the value of PHPSESSID, "abc123", goes into the
        // logged session id.
        ref_.connection.cookie = "PHPSESSID=abc123; other=1";
        ref_.stateRef = std::make_shared<StateHolder>(bobState());
        // Database work goes to the queue of writers_, which is why drain() has to finish the
        // writers before rows() reads.
        ref_.sessionData.withAscensionLogDb =
            makeWithAscensionLogDb(writers_.queues().queueLogDatabaseAction);
    }

    void log(const PageLoad& p) {
        logTurnData(ref_, p.statusBefore, loadTime(), p.stateBefore, uriFromString(p.requestedUrl),
                    p.parameters, uriFromString(p.retrievedUrl), p.pageText, p.statusAfter, p.stateAfter);
    }

    // Lets the runner and the database writers finish what was queued.
    void drain() {
        // The hour is an upper limit and not a wait: stop and finish get far more time than the
        // queued work needs, so a slow machine doesn't cut entries off.
        runner_->stop(std::chrono::steady_clock::now() + std::chrono::hours(1));
        runner_->join();
        writers_.finish(std::chrono::hours(1));
    }

    std::string textFolder() const { return (base_ / "text").string(); }
    std::string textLog(const std::string& name) const { return readBytes(textFolder() + "/" + name); }

    // A missing file reads as no bytes and so gives no lines. For "a\nb\n" the loop takes "a" from
    // 0 to 1, continues at 2 with "b", and ends at 4, the size.
    std::vector<std::string> entryLines(const std::string& name) const {
        std::string bytes = readBytes(detailedPath(name));
        EXPECT_TRUE(bytes.empty() || bytes.back() == '\n');
        // Page text may itself contain CR and LF. They must be escaped in an entry, because an
        // entry is exactly one line here.
        EXPECT_EQ(bytes.find('\r'), std::string::npos);
        std::vector<std::string> lines;
        for (std::size_t start = 0, end; start < bytes.size(); start = end + 1) {
            end = bytes.find('\n', start);
            lines.push_back(bytes.substr(start, end - start));
        }
        return lines;
    }

    // Tests index the columns in the order of this SELECT: 3 is statebefore, 7 parameters and 9
    // pagetext. Sorting by idx gives the order of insertion; time could not, as loadTime() is the
    // same for all pages.
    std::vector<SqlRow> rows(const std::string& database) const {
        auto db = Database::open((base_ / "logs" / "raw" / database).string());
        return dbQuery(
            *db,
            "SELECT time, statusbefore, statusafter, statebefore, stateafter, sessionid, requestedurl, "
            "parameters, retrievedurl, pagetext FROM pageloads ORDER BY idx",
            {});
    }

    // Members are destroyed in reverse order, so ref_, which holds the hand-over to the writers'
    // queue, goes before writers_, and the runner before this test's own hold on the channel. The
    // base class removes the folder after them.
    LogChannel channel_ = std::make_shared<Channel<LogAction>>();
    std::unique_ptr<LogRunner> runner_;
    DatabaseWriters writers_;
    RefType ref_;
};

// The row's form of bobState(): it has the character, ascension and day sets only, while the
// detailed entry prints the request and session sets too.
const std::string bobStateText =
    R"([("character",fromList [("c","1")]),("ascension",fromList []),("day",fromList [("fight.round","2")])])";

TEST_F(PageLoadLog, APageBecomesOneEntryAndOneRowWithSecretsMasked) {
    PageLoad page;
    // The values of password and response must come out as "***", in the URL as well as in the
    // form, while pwd keeps its value in this log.
    page.requestedUrl = "/login.php?password=hunter2&pwd=abc";
    page.parameters = FormParams{{"a", "1"}, {"password", "hunter2"}, {"pwd", "abc"}, {"response", "xyz"}};
    log(page);
    drain();

    // The form keeps the order in which it was passed. The row stores this text as it is, and the
    // entry puts "Just " in front.
    const std::string parameters = R"([("a","1"),("password","***"),("pwd","abc"),("response","***")])";
    auto lines = entryLines("Bob-12-detailed.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        readLogEntryLine(lines[0]),
        (LogEntry{
            {"time", "2011-06-05 16:03:27.5 CEST"},
            {"type", "\"page load\""},
            {"status", printed(page.statusBefore)},
            {"state", R"(Just (fromList [("r","x")],fromList [("ascension number","12"),("character","Bob"),)"
                      R"(("pwd","abc")],fromList [("c","1")],fromList [],fromList [("fight.round","2")]))"},
            {"session id", printed(md5Hex("abc123"))},
            {"requested url", "/login.php?password=***&pwd=abc"},
            {"parameters", "Just " + parameters},
            {"retrieved url", "/inventory.php?which=2"},
            {"page text", printed(page.pageText)},
        }));
    EXPECT_EQ(
        rows("Bob-12.ascension-log.sqlite3"),
        (std::vector<SqlRow>{{"2011-06-05 16:03:27.5 CEST", page.statusBefore, page.statusAfter, bobStateText,
                              bobStateText, md5Hex("abc123"), "/login.php?password=***&pwd=abc", parameters,
                              "/inventory.php?which=2", page.pageText}}));
}

TEST_F(PageLoadLog, APageWithoutAFormAndWithAnAwkwardText) {
    PageLoad page;
    // A quote, a backslash, CR LF, a bare LF and a byte that is not valid UTF-8 on its own: the
    // entry has to escape them reversibly, and the row has to keep them unchanged.
    page.pageText = "a \"quoted\" \\ text\r\nover\nlines\xe9";
    page.stateBefore = std::nullopt;
    log(page);
    drain();

    auto lines = entryLines("Bob-12-detailed.txt");
    ASSERT_EQ(lines.size(), 1u);
    auto entry = readLogEntryLine(lines[0]);
    ASSERT_TRUE(entry);
    // Positions follow the entry's fixed field order: 3 is the state, 6 the parameters and 8 the
    // page text.
    EXPECT_EQ((*entry)[3], (std::pair<std::string, std::string>("state", "Nothing")));
    EXPECT_EQ((*entry)[6], (std::pair<std::string, std::string>("parameters", "Nothing")));
    // The field holds the printed, quoted form, so it is parsed back before it is compared with
    // the original bytes.
    EXPECT_EQ(readAsMaybe<std::string>((*entry)[8].second), page.pageText);
    auto row = rows("Bob-12.ascension-log.sqlite3").at(0);
    // An absent value is SQL NULL in the row, not the word "Nothing" that the entry uses.
    EXPECT_EQ(row[3], std::nullopt);
    EXPECT_EQ(row[7], std::nullopt);
    EXPECT_EQ(row[9], page.pageText);
}

TEST_F(PageLoadLog, TheTextLogsShowTheWriteAndItsTiming) {
    log(PageLoad{});
    drain();
    // The text logs end their lines in CR LF, unlike the detailed log. The timing search below
    // begins after the number, because the measured duration changes from run to run.
    EXPECT_NE(textLog("debug-log.txt").find("] writing log: Bob-12-detailed.txt\r\n"), std::string::npos);
    EXPECT_NE(textLog("timing-log.txt").find("ms] log turn data: /inventory.php?which=2 @ "),
              std::string::npos);
}

// The file name needs the character and ascension number of the state after the page, and the
// entry needs one clear session id. Two PHPSESSID cookies are refused just like none.
TEST_F(PageLoadLog, NothingIsLoggedWithoutCharacterAscensionOrSessionId) {
    struct Case {
        const char* what;
        StateHolder stateAfter;
        std::optional<std::string> cookie;
    };
    StateSets noCharacter = bobState(), noAscension = bobState();
    noCharacter.session.erase("character");
    noAscension.session.erase("ascension number");
    const std::vector<Case> cases = {
        {"no state", std::nullopt, "PHPSESSID=abc123"},
        {"no character", noCharacter, "PHPSESSID=abc123"},
        {"no ascension number", noAscension, "PHPSESSID=abc123"},
        {"no cookie", bobState(), std::nullopt},
        {"two session cookies", bobState(), "PHPSESSID=a; PHPSESSID=b"},
    };
    for (const auto& c : cases) {
        PageLoad page;
        page.stateAfter = c.stateAfter;
        ref_.connection.cookie = c.cookie;
        // The failure must reach the caller. The cases share one fixture, so the checks after the
        // loop cover them together.
        EXPECT_THROW(log(page), Failure) << c.what;
    }
    drain();
    // Not even the folders may appear, which shows that the inputs are checked before anything is
    // created on disk.
    EXPECT_FALSE(std::filesystem::exists(detailedFolder()));
    EXPECT_FALSE(std::filesystem::exists(base_ / "logs" / "raw"));
    EXPECT_EQ(textLog("debug-log.txt").find("writing log"), std::string::npos);
    // textLog() gives "" for a missing file and for an empty one, so either passes: a failed call
    // leaves no timing line.
    EXPECT_EQ(textLog("timing-log.txt"), "");
}

// A damaged log database fails the row's hand-over, and the failure still
// reaches the caller; the detailed log's entry is written all the same.
TEST_F(PageLoadLog, ADamagedLogDatabaseStillLetsEveryPageIntoTheDetailedLog) {
    // This is the path that the log for bobState() uses, so logging meets the damaged file instead
    // of creating a new one.
    const auto database = base_ / "logs" / "raw" / "Bob-12.ascension-log.sqlite3";
    std::filesystem::create_directories(database.parent_path());
    {
        auto db = Database::open(database.string());
        dbExec(*db, "CREATE TABLE pageloads(idx INTEGER PRIMARY KEY, pagetext TEXT);", {});
        dbExec(*db, "INSERT INTO pageloads(pagetext) VALUES(?);", {std::string(20'000, 'p')});
    }
    // The block above has ended, so its database handle is gone before the file is damaged.
    test::damageDatabaseSchema(database);
    // Three pages show that the first failure doesn't switch the detailed log off: three calls
    // throw, and three entries are still expected.
    for (int page = 0; page < 3; ++page) EXPECT_THROW(log(PageLoad{}), Failure);
    drain();
    EXPECT_EQ(entryLines("Bob-12-detailed.txt").size(), 3u);
}

TEST_F(PageLoadLog, TheStateAfterThePageNamesTheLogNotTheHolderAsItIsNow) {
    StateSets other = bobState();
    other.session["character"] = "Al";
    *ref_.stateRef = other;  // the request has moved on meanwhile
    log(PageLoad{});
    PageLoad nextAscension;
    // Only the state after the page moves to ascension 13; the one before still says 12. An entry
    // in Bob-13 therefore proves that the later state names the log.
    nextAscension.stateAfter = bobState("13");
    log(nextAscension);
    drain();
    EXPECT_EQ(entryLines("Bob-12-detailed.txt").size(), 1u);
    EXPECT_EQ(entryLines("Bob-13-detailed.txt").size(), 1u);
    // This name would result if the character were taken from ref_.stateRef at the time of
    // logging.
    EXPECT_FALSE(exists("Al-12-detailed.txt"));
    EXPECT_EQ(rows("Bob-12.ascension-log.sqlite3").size(), 1u);
    EXPECT_EQ(rows("Bob-13.ascension-log.sqlite3").size(), 1u);
}

TEST_F(PageLoadLog, ALogTornByAKillIsMendedBeforeTheNextEntry) {
    // An entry without its line end; the cases below add "\n" themselves wherever a line is
    // complete.
    const std::string whole =
        detailedLogEntry(LogItem{loadTime(), "s", "s", std::nullopt, std::nullopt, "id",
                                 uriFromString("/a.php"), std::nullopt, uriFromString("/a.php"), "first"});
    // kept lists the lines that must survive the mending, before the new entry is added.
    struct Case {
        const char* what;
        std::string before;
        std::vector<std::string> kept;
    };
    // An unfinished last line is judged by its content. If it is a whole entry it stays and gets
    // its LF, with a stray CR dropped; if it is a part, the file is cut back to the last LF. With
    // only the first 30 characters of an entry there is no LF to go back to, so nothing remains
    // except "new".
    const std::vector<Case> cases = {
        {"a whole entry without its line feed", whole + "\n" + whole, {whole, whole}},
        {"a whole entry torn between its CR and LF", whole + "\n" + whole + "\r", {whole, whole}},
        {"half an entry", whole + "\n" + whole.substr(0, whole.size() / 2), {whole}},
        {"half an entry ending in a CR", whole + "\n" + whole.substr(0, whole.size() / 2) + "\r", {whole}},
        {"nothing but half an entry", whole.substr(0, 30), {}},
    };
    for (const auto& c : cases) {
        // Opening the file for writing empties it, so a case doesn't see what the previous one
        // left.
        writeDetailed("Bob-12-detailed.txt", c.before);
        appendDetailedLogEntry(detailedPath("Bob-12-detailed.txt"), "new");
        std::vector<std::string> expected = c.kept;
        expected.push_back("new");
        EXPECT_EQ(entryLines("Bob-12-detailed.txt"), expected) << c.what;
    }
}

// An entry appended after a torn line that could not be seen would make the
// whole log unreadable, so a log that can't be read is not appended to.
TEST_F(PageLoadLog, ALogThatCannotBeReadIsLeftAsItWas) {
    namespace fs = std::filesystem;
    const std::string torn = "[(\"time\",\"2026";
    writeDetailed("Bob-12-detailed.txt", torn);
    const std::string path = detailedPath("Bob-12-detailed.txt");
    // With write permission alone, appending would still be possible, so the refusal has to come
    // from the failed read.
    fs::permissions(path, fs::perms::owner_write);
    // Some users, such as root, can read the file regardless of its mode; the condition under test
    // can't be set up for them.
    if (std::ifstream(path).is_open()) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        GTEST_SKIP() << "this user reads files without read permission";
    }
    EXPECT_THROW(appendDetailedLogEntry(path, "new"), Failure);
    // Read permission has to return first, since readBytes() would give an empty string for a file
    // it can't open.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readBytes(path), torn);
}

TEST_F(PageLoadLog, EntriesAndRowsStandInTheOrderThePagesWereHandedOver) {
    PageLoadWorker worker;
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i) {
        PageLoad page;
        page.pageText = "page " + std::to_string(i);
        texts.push_back(page.pageText);
        // The page is copied into the work because the loop's own copy is gone by the time the
        // worker may run it.
        worker.hand([this, page] { log(page); });
    }
    // The worker must finish before drain(): work still waiting would otherwise log to a runner
    // and writers that have already ended.
    EXPECT_TRUE(worker.finish(std::chrono::steady_clock::now() + std::chrono::hours(1)));
    drain();
    std::vector<std::string> entries, rowTexts;
    for (const auto& line : entryLines("Bob-12-detailed.txt"))
        entries.push_back(*readAsMaybe<std::string>(readLogEntryLine(line)->at(8).second));
    for (const auto& row : rows("Bob-12.ascension-log.sqlite3")) rowTexts.push_back(*row[9]);
    EXPECT_EQ(entries, texts);
    EXPECT_EQ(rowTexts, texts);
}

TEST_F(PageLoadLog, ALoggedAscensionReadsBackInTheViewerBeforeAndAfterCompression) {
    // The place name contains angle brackets so that the viewer's HTML escaping is tested too.
    auto status = [](int turns) {
        return R"({"status":{"turnsthisrun":")" + std::to_string(turns) +
               R"(","lastadv":{"name":"The <Spooky> Forest","link":"adventure.php?snarfblat=15"}}})";
    };
    // The turn counts before the pages are 3, 3, 4 and 5. The steps from 3 to 4 and from 4 to 5
    // come out as one line, "[4-5]", because both turns belong to the same place.
    for (auto [turns, url] : {std::pair{3, "/adventure.php?snarfblat=15"},
                              {3, "/fight.php?action=attack"},
                              {4, "/adventure.php?snarfblat=15"},
                              {5, "/main.php"}}) {
        PageLoad page;
        page.statusBefore = status(turns);
        page.requestedUrl = url;
        page.retrievedUrl = url;
        page.parameters = FormParams{{"pwd", "abc"}};
        log(page);
    }
    drain();
    ::testing::internal::CaptureStdout();
    std::string plain = customLogsPage("Bob-12");
    // With 13 given, the log of ascension 12 counts as old and is compressed.
    compressOldDetailedLogs("Bob", 13, {std::chrono::milliseconds(0), {}});
    std::string compressed = customLogsPage("Bob-12");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(plain, "<html><pre>[4-5] The &lt;Spooky&gt; Forest</pre></html>");
    EXPECT_TRUE(exists("Bob-12-detailed.txt.bz2"));
    // With the plain file gone, the second viewer page can only have come from the compressed one.
    EXPECT_FALSE(exists("Bob-12-detailed.txt"));
    EXPECT_EQ(compressed, plain);
}

}  // namespace
}  // namespace qg
