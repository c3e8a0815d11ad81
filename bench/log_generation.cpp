/*
 * Writes a synthetic detailed log line by line until the planned size is reached. For each entry,
 * item() joins a request address, the status before and after, two equal states and a random page,
 * and qg::detailedLogEntry turns that into text. One Sequence runs through the whole log, so each
 * entry's address and page depend on the draws made before it; adding or reordering a draw changes
 * everything that follows.
 */
#include "log_generation.h"

#include <array>
#include <cstdio>
#include <memory>

#include "base/failure.h"
#include "logs/detailed_log_file.h"
#include "logs/page_load_log.h"
#include "storage/data_folders.h"

namespace bench {
namespace {

constexpr std::array words{"the",   "goblin", "meat",      "bottle", "of",    "gin",         "adventure",
                           "you",   "attack", "with",      "your",   "seal",  "clubbing",    "club",
                           "hit",   "for",    "damage",    "turtle", "tamer", "pastamancer", "sauce",
                           "disco", "bandit", "accordion", "thief",  "moxie", "muscle",      "mysticality",
                           "beer",  "lens",   "spooky",    "forest"};

// A small generator of our own, so that every run writes the same log.
struct Sequence {
    // The multiplication wraps modulo 2 to the 64th, as unsigned arithmetic does. next() returns
    // the upper 31 bits because the low bits of such a generator repeat after short periods.
    std::uint64_t state;
    std::uint64_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    }
};

std::string pageText(Sequence& random) {
    std::string page = "<html><head><title>The Kingdom</title></head><body><centre><table>";
    // A target of 10,000 to 49,999 bytes. It is tested only between rows, so the page ends with a
    // whole row and runs somewhat past it.
    const std::size_t size = 10'000 + random.next() % 40'000;
    while (page.size() < size) {
        page += "<tr><td><a href=\"adventure.php?snarfblat=" + std::to_string(random.next() % 400) + "\">";
        for (std::uint64_t n = 3 + random.next() % 12; n > 0; --n) {
            page += words[random.next() % words.size()];
            page += ' ';
        }
        page += "</a></td><td>(" + std::to_string(random.next() % 100) + ")</td></tr>\n";
    }
    return page + "</table></centre></body></html>";
}

std::string status(long turn) {
    return R"({"status":{"name":"Benchley","turnsthisrun":)" + std::to_string(turn) +
           R"(,"ascensions":"0","rollover":"1700000000","lastadv":{"name":"The Spooky Forest","link":"adventure.php?snarfblat=15"}},"inventory":{"1":"2"}})";
}

// The three session entries and 34 + 33 + 33 notes make 103. Ascension and day notes carry the
// turn, so they change from turn to turn, while the character notes stay the same.
qg::StateHolder state(const LogPlan& plan, long turn) {
    qg::StateSets sets;
    sets.session = {{"character", plan.character}, {"ascension number", plan.ascension}, {"day", "1"}};
    for (int i = 0; i < 34; ++i)
        sets.character.insert_or_assign("character note " + std::to_string(i), "value " + std::to_string(i));
    for (int i = 0; i < 33; ++i)
        sets.ascension.insert_or_assign("ascension note " + std::to_string(i), std::to_string(turn));
    for (int i = 0; i < 33; ++i)
        sets.day.insert_or_assign("day note " + std::to_string(i), "seen at turn " + std::to_string(turn));
    return sets;
}

qg::LogItem item(const LogPlan& plan, long index, Sequence& random, const qg::LocalTime& time) {
    // Integer division puts three entries in a turn: indexes 0 to 2 are turn 0, index 3 starts
    // turn 1. The status after an entry is written as turn + 1 for all three.
    const long turn = index / 3;
    std::string path = "/adventure.php?snarfblat=" + std::to_string(random.next() % 400);
    auto requested = qg::Uri::parseReference(path);
    auto retrieved = qg::Uri::parseAbsolute("http://127.0.0.1:8080" + path);
    return qg::LogItem{time,
                       status(turn),
                       status(turn + 1),
                       state(plan, turn),
                       state(plan, turn),
                       "5f2b8d0c2f2f4c1e9a1a7d3e6b0c4d21",
                       *requested,
                       std::nullopt,
                       *retrieved,
                       pageText(random)};
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

long writeDetailedLog(const LogPlan& plan) {
    const std::string path =
        qg::getFilePathFor(qg::FolderKind::detailedLog, qg::detailedLogName(plan.character, plan.ascension));
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw qg::Failure("cannot write " + path);
    Sequence random{20110605};
    const qg::LocalTime time = qg::localTimeOf(qg::utcNow());
    std::uintmax_t written = 0;
    long entries = 0;
    // The entry that reaches the limit is written whole, so the file may exceed plan.bytes by part
    // of an entry. A plan of 0 bytes leaves an empty file and returns 0.
    while (written < plan.bytes) {
        std::string line = qg::detailedLogEntry(item(plan, entries++, random, time)) + "\n";
        if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size())
            throw qg::Failure("cannot write " + path);
        written += line.size();
    }
    // Buffered bytes may reach the disk only at the close, so its result must be checked, which
    // FileCloser does not do. release() keeps the pointer from closing the file a second time.
    if (std::fclose(file.release()) != 0) throw qg::Failure("cannot finish " + path);
    return entries;
}

}  // namespace bench
