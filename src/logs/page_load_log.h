#pragma once
// The page-load log. Each page that the page step fetched and ran through the
// page script is logged twice: as one row of the table pageloads in the log
// database of its character and ascension, and as one entry line in that
// character's detailed log for the ascension (logs/detailed_log_file.h). Both
// are only queued here: the row for the database's writer, the entry for the
// log-action runner, which write them in the order they were queued.
//
// Nothing here reads the request's state holder, which the request may be
// changing meanwhile: the state after the page, as the page step took it, is the
// snapshot that names the log and the database. Secrets are masked in both
// (cookie values, password fields, the login's "response"); pwd values are kept.
#include <string>

#include "base/time.h"
#include "base/uri.h"
#include "logs/log_item.h"
#include "session/ref_type.h"
#include "session/state_sets.h"
#include "storage/database.h"

namespace qg {

// Logs one page load, timed as "log turn data: " + the retrieved URI. Fails, and
// logs nothing, when the state after the page has no session entries "character"
// and "ascension number", or the request has no session id.
void logTurnData(const RefType& ref, std::string statusBefore, LocalTime time, StateHolder stateBefore,
                 Uri requestedUrl, OptionalForm parameters, Uri retrievedUrl, std::string pageText,
                 std::string statusAfter, StateHolder stateAfter);

// Queues the row (through the session's withAscensionLogDb) and then the entry
// for the detailed log of that file name. A failure to hand the row over (the
// database cannot be opened) passes to the caller once the entry is queued.
void logPageLoad(const RefType& ref, const std::string& fileName, const LogItem& item);

// The entry line of the item, without its line feed.
std::string detailedLogEntry(const LogItem& item);

inline constexpr std::string_view insertPageLoadSql =
    "INSERT INTO pageloads(time, statusbefore, statusafter, statebefore, stateafter, sessionid, "
    "requestedurl, parameters, retrievedurl, pagetext) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";

// The ten values of the item's pageloads row, in column order.
SqlParams pageLoadRow(const LogItem& item);

// The state columns' text: the character, ascension and day sets, as a printed
// list of (name, set) pairs; nothing for a state that was not loaded.
std::optional<std::string> stateText(const StateHolder& state);

}  // namespace qg
