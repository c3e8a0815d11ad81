// kill -9 at random moments of play and of log compression, round after round
// in one data folder. After every kill the folder must be what the next start
// needs: each state file reads, the count of every page that was answered is
// stored, each database passes SQLite's integrity check, every old detailed log
// is there in one form or the other, and the current log keeps all its entries.
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <thread>

#include "faults/fault_fixture.h"
#include "faults/folder_checks.h"
#include "logs/detailed_log_file.h"

namespace qg::test {
namespace {

namespace fs = std::filesystem;

// Bob is in his twelfth ascension: a login compresses the logs of the first eleven.
constexpr int oldAscensions = 11;

// 200 rounds in a full run, else a few for every change.
int rounds() { return fullFaultRuns() ? 200 : 20; }

unsigned seed() {
    const char* text = std::getenv("QUILLGATE_TEST_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : std::random_device{}();
}

// Whether the console shows a log's compression begun and not yet done.
bool killedWhileCompressing(const std::string& console) {
    std::size_t begun = console.rfind("compressing "), done = console.rfind("compression ok");
    return begun != std::string::npos && (done == std::string::npos || done < begun);
}

// What the player saw before the kill.
struct Played {
    long highestCount = 0;  // the highest count an answered page showed
    int pages = 0;
};

class KillNine : public FaultTest {
  protected:
    KillNine() {
        fs::create_directories(folder / "logs/detailed");
        std::mt19937 random(12);
        for (int i = 1; i <= oldAscensions; ++i) {
            // Letters at random hardly compress: each log takes a few paced pieces.
            std::string text;
            for (std::size_t size = 10'000 + 6'000 * i; text.size() < size;)
                text += static_cast<char>(random() % 80 == 0 ? '\n' : 'a' + random() % 26);
            oldLogs.push_back(text);
        }
        plantOldLogs();
    }

    // The old logs as plain files, so that the next login compresses them.
    void plantOldLogs() {
        for (int i = 1; i <= oldAscensions; ++i) {
            fs::remove(oldLog(i) + ".bz2");
            writeFileBytes(oldLog(i), oldLogs[i - 1]);
        }
    }

    // Whether a login would find no old log to compress: each is compressed,
    // or left beside its copy by a kill between the two.
    bool nothingLeftToCompress() const {
        for (int i = 1; i <= oldAscensions; ++i)
            if (fs::exists(oldLog(i)) && !fs::exists(oldLog(i) + ".bz2")) return false;
        return true;
    }

    std::string oldLog(int ascension) const {
        return folder / ("logs/detailed/Bob-" + std::to_string(ascension) + "-detailed.txt");
    }

    // Logs in and plays until the program is gone, or for a bounded number of pages.
    Played play() {
        Played played;
        try {
            if (logInAsBob().status != 302) return played;
            for (int page = 0; page < 5000; ++page) {
                BrowserAnswer answer = visit("/town.php?visit=" + std::to_string(page));
                auto count = shownCount(answer);
                if (!count) break;
                played.highestCount = std::max(played.highestCount, *count);
                ++played.pages;
            }
        } catch (const std::exception&) {
            // The program was killed under the request.
        }
        return played;
    }

    // Each old log as it was, or as a whole bzip2 copy of exactly its bytes.
    void expectOldLogsKept() {
        for (int i = 1; i <= oldAscensions; ++i) {
            SCOPED_TRACE("old log " + std::to_string(i));
            const std::string& original = oldLogs[i - 1];
            bool plain = fs::exists(oldLog(i)), compressed = fs::exists(oldLog(i) + ".bz2");
            EXPECT_TRUE(plain || compressed);
            if (plain) {
                EXPECT_TRUE(wholeFile(oldLog(i)) == original);
            }
            if (compressed) {
                EXPECT_TRUE(bunzip(wholeFile(oldLog(i) + ".bz2")) == original);
            }
        }
    }

    // The entries of the current log: its ended lines, each of which must read
    // (those past the ones already read are read now), and a last line without
    // its line feed when that reads.
    std::vector<std::string> logEntriesNow(std::size_t alreadyRead = 0) {
        LogLines lines = logLines(wholeFile(bobsLog()));
        for (std::size_t i = alreadyRead; i < lines.ended.size(); ++i)
            EXPECT_TRUE(readLogEntryLine(lines.ended[i])) << lines.ended[i].substr(0, 200);
        if (lines.unended && readLogEntryLine(*lines.unended)) lines.ended.push_back(*lines.unended);
        return lines.ended;
    }

    // The entries of the round before must all still stand first, in their order.
    void expectLogEntriesKept() {
        std::vector<std::string> entries = logEntriesNow(logEntries.size());
        ASSERT_GE(entries.size(), logEntries.size());
        EXPECT_TRUE(std::equal(logEntries.begin(), logEntries.end(), entries.begin()));
        logEntries = std::move(entries);
    }

    // A kill seldom tears a line, since an entry goes out in one write; a crash
    // of the machine may. So now and then the last entry is torn as it would
    // be: cut in its middle, or only its line feed missing. The next entries
    // must stand on lines of their own all the same.
    void tearLastEntry(bool inTheMiddle) {
        std::string bytes = wholeFile(bobsLog());
        if (!bytes.ends_with('\n')) return;
        std::size_t last = bytes.rfind('\n', bytes.size() - 2);
        last = last == std::string::npos ? 0 : last + 1;
        fs::resize_file(bobsLog(), inTheMiddle ? last + (bytes.size() - last) / 2 : bytes.size() - 1);
        logEntries = logEntriesNow(logEntries.empty() ? 0 : logEntries.size() - 1);
    }

    // A kill may come between the creation of the database and of its table.
    void expectRowsKept() {
        if (!fs::exists(bobsLogDatabase()) ||
            queryValue(bobsLogDatabase(), "SELECT count(*) FROM sqlite_master WHERE name = 'pageloads';") ==
                "0")
            return;
        long rows = std::stol(queryValue(bobsLogDatabase(), "SELECT count(*) FROM pageloads;"));
        EXPECT_GE(rows, logRows);
        logRows = rows;
    }

    std::vector<std::string> oldLogs;
    std::vector<std::string> logEntries;
    long logRows = 0;
};

TEST_F(KillNine, LeavesEveryFileAsTheNextStartNeedsIt) {
    const unsigned seedUsed = seed();
    SCOPED_TRACE("QUILLGATE_TEST_SEED=" + std::to_string(seedUsed));
    std::mt19937 random(seedUsed);
    // Kills come from the first moments of serving (the login, the start of the
    // compression) to well into play.
    std::uniform_int_distribution<int> killAfterMs(0, 1200);
    long count = 0;  // the count that the state must hold at least
    int killedInCompression = 0, logsCompressed = 0, pagesPlayed = 0;

    for (int round = 1; round <= rounds() && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round % 10 == 0) tearLastEntry(round % 20 == 0);
        if (nothingLeftToCompress()) plantOldLogs();  // so that kills keep coming in compressions
        startProxy();
        auto player = std::async(std::launch::async, [&] { return play(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        std::string shown = console();
        program->sendSignal(SIGKILL);
        ASSERT_EQ(program->waitForExit(), 128 + SIGKILL);
        Played played = player.get();
        pagesPlayed += played.pages;
        if (killedWhileCompressing(shown)) ++killedInCompression;
        for (std::size_t at = 0; (at = shown.find("compression ok", at)) != std::string::npos; ++at)
            ++logsCompressed;

        EXPECT_EQ(unreadableStateFiles(folder.path()), std::vector<std::string>{});
        count = std::max(count, played.highestCount);
        std::optional<long> stored = storedCount();
        if (count > 0) {
            // The page under way when the kill came may have stored one more.
            ASSERT_TRUE(stored);
            EXPECT_GE(*stored, count);
            EXPECT_LE(*stored, count + 1);
        }
        if (stored) count = std::max(count, *stored);
        EXPECT_EQ(damagedDatabases(folder.path()), std::vector<std::string>{});
        expectOldLogsKept();
        expectLogEntriesKept();
        expectRowsKept();
    }
    std::cout << "killed " << rounds() << " times, " << killedInCompression << " of them while compressing; "
              << logsCompressed << " old logs compressed; " << pagesPlayed << " pages answered\n";
    // A run whose kills never met a page or a compression would have checked nothing of them.
    EXPECT_GT(pagesPlayed, 0);
    if (fullFaultRuns()) {
        EXPECT_GT(killedInCompression, 0);
        EXPECT_GT(logsCompressed, 0);
    }

    // And the program starts again on what the kills left, shows the log with
    // its torn end, and plays on.
    tearLastEntry(true);
    startProxy();
    ASSERT_EQ(logInAsBob().status, 302);
    BrowserAnswer log = visit("/custom-logs?which=Bob-12.txt");
    EXPECT_TRUE(log.body.starts_with("<html><pre>")) << log.body.substr(0, 1000);
    EXPECT_EQ(shownCount(visit("/town.php")), count + 1) << console();
}

}  // namespace
}  // namespace qg::test
