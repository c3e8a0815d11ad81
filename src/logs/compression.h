#pragma once
// Replaces the detailed logs of a character's earlier ascensions by bzip2
// copies, "<log>.bz2", each checked to decompress to exactly the log's bytes.
// The login starts it as a background task; the log of the current ascension,
// which is still being written, is never touched.
//
// A copy is made under a temporary name ("<log>.bz2.tmp"), checked, flushed to
// disk and only then given its name, after which the log is deleted: a run that
// ends early, by a failure, an interruption or a kill, never leaves a partial or
// differing ".bz2" behind. One run per character at a time: a second run for the
// same character waits for the first. Progress goes to the console; a failure
// ends the run at that log, is printed as "compression error: " and its text, and
// leaves the logs not yet reached for the next run.
#include <chrono>
#include <stop_token>
#include <string>

#include "base/big_int.h"

namespace qg {

struct CompressionPacing {
    // After each compressed piece written and each piece of the copy read back.
    std::chrono::milliseconds pause{100};
    // An interruption: the run ends quietly at its next pause, leaving no temporary file.
    std::stop_token stop;
};

// Compresses the logs of ascensions 1 to currentAscension - 1 that exist as plain
// logs, in ascending order; a log whose ".bz2" exists already is left alone.
void compressOldDetailedLogs(const std::string& character, const BigInt& currentAscension,
                             const CompressionPacing& pacing = {});

}  // namespace qg
