// Ctrl+C while browsers keep the program busy with pages and chat: the program
// ends as interrupted, and every page that was answered has its entry in the
// detailed log and its row in the log database.
#include <signal.h>

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "faults/fault_fixture.h"
#include "faults/folder_checks.h"
#include "logs/detailed_log_file.h"
#include "storage/database.h"

namespace qg::test {
namespace {

constexpr int browsers = 6;
const int rounds = fullFaultRuns() ? 10 : 3;

// The browser threads share answered, which is touched only under mutex while they run. They read
// round without a lock; that holds because the test changes it only when no load thread exists,
// after the joins and before the next start.
class InterruptUnderLoad : public FaultTest {
  protected:
    // Each browser asks for its own pages one after the other until the
    // program stops answering; the pages answered are noted by their address.
    void keepBusy(int browser) {
        for (int page = 0; page < 2000; ++page) {
            // Browser and page numbers start again at 0 in each round, so the round in the address
            // keeps pages apart in the one set checked at the end: browser 2's first page is
            // browser=2&page=0&round=1, then the same with round=2.
            std::string target = "/town.php?browser=" + std::to_string(browser) +
                                 "&page=" + std::to_string(page) + "&round=" + std::to_string(round);
            try {
                if (!shownCount(visit(target))) return;
            } catch (const std::exception&) {
                return;  // the program is gone
            }
            // Reached only once a page with a count has come back, so a request cut off by the
            // interrupt is never demanded of the log. The lock covers the insertion alone, and the
            // browsers' requests still overlap.
            std::lock_guard lock(mutex);
            answered.insert(target);
        }
    }

    void keepChatting() {
        for (int poll = 0; poll < 2000; ++poll) try {
                if (visit("/newchatmessages.php?lasttime=" + std::to_string(poll)).status != 200) return;
            } catch (const std::exception&) {
                return;
            }
    }

    std::set<std::string> requestedInLog() const {
        std::set<std::string> requested;
        // Only lines closed by a line feed count; an entry left without one is treated as absent.
        for (const auto& line : logLines(readFileBytes(bobsLog())).ended)
            if (auto entry = readLogEntryLine(line))
                for (const auto& [key, value] : *entry)
                    if (key == "requested url") requested.insert(value);
        return requested;
    }

    std::set<std::string> requestedInRows() const {
        std::set<std::string> requested;
        auto db = Database::open(bobsLogDatabase());
        for (const auto& row : dbQuery(*db, "SELECT requestedurl FROM pageloads;", {}))
            if (row[0]) requested.insert(*row[0]);
        return requested;
    }

    int round = 0;
    std::mutex mutex;
    std::set<std::string> answered;
};

TEST_F(InterruptUnderLoad, EveryAnsweredPageHasItsEntryAndItsRow) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> interruptAfterMs(100, 1500);
    for (round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        startProxy();
        ASSERT_EQ(logInAsBob().status, 302) << console();
        std::vector<std::thread> load;
        // The index is captured by value, as the loop changes b while the threads already run.
        for (int b = 0; b < browsers; ++b) load.emplace_back([this, b] { keepBusy(b); });
        load.emplace_back([this] { keepChatting(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(interruptAfterMs(random)));
        program->sendSignal(SIGINT);
        // 130 is 128 + 2, the number of SIGINT. This must stay an EXPECT: an ASSERT would return
        // with the threads still joinable, and destroying those ends the whole test process.
        EXPECT_EQ(program->waitForExit(), 130) << console();
        // The threads finish by themselves, since a visit to the ended program fails and ends
        // their loops.
        for (auto& browser : load) browser.join();
        EXPECT_NE(console().find("mainError: interrupted\nDone! (main finished)\n"), std::string::npos)
            << console();
        for (const char* report : {"runtime error:", "Sanitizer"})
            EXPECT_EQ(console().find(report), std::string::npos) << console();
    }
    // With nothing answered, the loop below would pass without checking anything.
    ASSERT_FALSE(answered.empty());
    std::set<std::string> inLog = requestedInLog(), inRows = requestedInRows();
    // Checked in one direction only: the log and the database may also hold pages whose answer
    // never reached a browser.
    for (const std::string& target : answered) {
        EXPECT_TRUE(inLog.contains(target)) << target;
        EXPECT_TRUE(inRows.contains(target)) << target;
    }
    std::cout << answered.size() << " pages answered under " << rounds << " interruptions\n";
}

}  // namespace
}  // namespace qg::test
