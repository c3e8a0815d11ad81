#pragma once
// The sessions table of "sessions.sqlite3" in the state folder: the one place
// where the program remembers, across restarts, which game server and character
// a game session was logged in to. One row per session id, written once at its
// login through the program, never changed. The database is shared by the
// connection threads and the login, without a writer.
#include <optional>
#include <string>
#include <string_view>

#include "session/ref_type.h"
#include "storage/database.h"

namespace qg {

inline constexpr std::string_view sessionsDatabaseName = "sessions.sqlite3";

inline constexpr std::string_view createSessionsTableSql =
    "CREATE TABLE IF NOT EXISTS sessions(sessionid TEXT, timestamp TEXT, serverurl TEXT, charactername TEXT, "
    "ascension INTEGER, PRIMARY KEY(sessionid));";

// The row's character name and server address; absent for no row or NULL.
std::optional<std::string> storedCharacterName(Database& sessions, const std::string& sessionId);
std::optional<std::string> storedServerAddress(Database& sessions, const std::string& sessionId);

// The operation that inserts a session's row; a second row for the same id
// fails (and changes nothing). The database must outlive the operation.
RecordSessionFn recordSession(Database& sessions);

}  // namespace qg
