#pragma once
// Reads a detailed log back into its turn summary. Each line must read as an
// entry (logs/detailed_log_file.h); of its keys six are read and the rest are
// ignored. The page loads that the summary can use become LogRecords. For every
// line that reads, a trace line goes to the console: the printed tuple (line
// number, turns this run, requested URL with its secrets masked, time).
//
// A line that does not read, or a status whose JSON does not fit, ends the whole
// reading with a Failure. The one exception is a last line without its line feed,
// as a kill mid-write leaves it: when that does not read it is skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/big_int.h"
#include "logs/detailed_log_file.h"
#include "logs/log_lines.h"
#include "logs/turn_summary.h"

namespace qg {

// The whole line read as an entry; a Failure when it does not read.
LogEntry readLogEntry(std::string_view line);

// The line's record, if its entry gives one; writes the line's trace.
std::optional<LogRecord> readLogRecord(std::int64_t lineNumber, std::string_view line);

// From a status text (the game's API status, JSON): its "status" object's
// "turnsthisrun" (a number, or a string holding a whole number) and its
// "lastadv" object's ("name", "link"). A status that does not fit is a Failure.
BigInt statusTurnsThisRun(std::string_view status);
std::pair<std::string, std::string> statusLastAdventure(std::string_view status);

// Reads a log handed over piece by piece, as a file is read in blocks, keeping
// only the records, so that a log of any size is read in little memory. It
// refers to itself, so it is neither copied nor moved.
class DetailedLogReader {
  public:
    explicit DetailedLogReader(LineEnds ends = LineEnds::lf);
    DetailedLogReader(const DetailedLogReader&) = delete;
    DetailedLogReader& operator=(const DetailedLogReader&) = delete;

    void feed(std::string_view piece);
    // Reads the last line, writes "parsed length OK: " and the number of
    // records, and gives the summary lines.
    std::vector<std::string> finish();

  private:
    void line(std::string_view line, bool terminated);

    LineSplitter lines_;
    std::int64_t lineNumber_ = 0;
    std::vector<LogRecord> records_;
};

// The summary lines of the whole text of one log, its lines ended by line feeds.
std::vector<std::string> parseDetailedLog(std::string_view text);

}  // namespace qg
