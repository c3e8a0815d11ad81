#pragma once
// The world of a fault test: the end-to-end fixture with the stand-in kingdom,
// scripts that count every page in Bob's ascension state and print the count
// into the page, and the few moves of a player that the faults interrupt.
#include <optional>
#include <string>

#include "end_to_end/proxy_fixture.h"
#include "support/stand_in_kingdom.h"

namespace qg::test {

// Whether to run the whole of each fault: all the kills, and the waits for the
// program's own time limits. `make faults` asks for it with QUILLGATE_TEST_FULL_FAULTS=1.
bool fullFaultRuns();

// A login on the stand-in that gives Bob a session of its own each time, as
// the game does; the kingdom knows him by any cookie that begins with his.
void serveBobsLogins(StandInGame& game);

// The program's 500 "Error:" page, or a red box on the page (a script's failure
// to fetch, say), naming the failure.
void expectSaysWhatWentWrong(const BrowserAnswer& answer, const std::string& named);

class FaultTest : public ProxyTest {
  protected:
    FaultTest();

    // A page in the session of Bob's latest login from a browser that waits minutes for the answer, as long
    // as the program may take.
    BrowserAnswer visitPatiently(const std::string& target);

    // The count of pages in Bob's ascension state that the answer shows; nothing
    // when it shows none.
    static std::optional<long> shownCount(const BrowserAnswer& answer);
    // The count as Bob's ascension state file holds it; nothing without the file.
    std::optional<long> storedCount() const;

    // The detailed log and the log database of Bob's current ascension (12).
    std::string bobsLog() const { return folder / "logs/detailed/Bob-12-detailed.txt"; }
    std::string bobsLogDatabase() const { return folder / "logs/raw/Bob-12.ascension-log.sqlite3"; }
};

}  // namespace qg::test
