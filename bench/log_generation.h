#pragma once
// A detailed log of our own making for the viewer's figure: entries as the
// page-load log writes them (logs/page_load_log.h), of a character that plays
// a few page loads per turn, each carrying the game's status, a state of about
// a hundred entries and a page of varied words, until the file holds at least
// the bytes asked for. It is written to the detailed-log folder of
// QUILLGATE_DIRECTORY, replacing a log of the same name.
#include <cstdint>
#include <string>

namespace bench {

struct LogPlan {
    std::string character;
    std::string ascension;
    std::uintmax_t bytes = 200'000'000;
};

// The number of entries written.
long writeDetailedLog(const LogPlan& plan);

}  // namespace bench
