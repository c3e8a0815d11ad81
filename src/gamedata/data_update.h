#pragma once
// Keeps the data cache fresh. Every call decides from two bookkeeping files in
// the cache folder whether an update is due (a day after the last successful
// update by this program version, but not within two hours of the last
// attempt) and, when it is, downloads and rewrites all six cache files. The
// updater keeps nothing in memory between calls; runs on several threads at
// once start at most one update, since deciding and marking the attempt form
// one critical section.
#include "base/time.h"
#include "gamedata/data_sources.h"

namespace qg {

// One decision and, when due, the whole update on the calling thread. A failed
// update is reported on the console and recorded as "failed" (a stopped one
// is recorded so, without a word); only failures
// of reading the clock or the bookkeeping files, or of marking the attempt
// (as when the cache folder is missing), leave the call.
void updateDataFiles(const DataFileSettings& settings = {}, const Clock& clock = utcNow);

// The six refresh steps in their fixed order; the first failure ends it.
void refreshAllDataFiles(const DataFileSettings& settings);

// An age in seconds as the console shows it: "90061.5s", "86400s".
std::string printAge(const WideUtcTime& from, const WideUtcTime& to);

}  // namespace qg
