/*
 * Reads and writes the session rows through parameterised SQL. Both lookups go through
 * singleValue(), which hands back the first column of a single matching row, and recordSession()
 * returns an operation that inserts a row when called.
 */
#include "server/sessions_table.h"

#include "base/literal.h"

namespace qg {
namespace {

std::optional<std::string> singleValue(Database& sessions, std::string_view sql,
                                       const std::string& sessionId) {
    auto rows = dbQuery(sessions, sql, {sessionId});
    if (rows.size() != 1 || rows.front().empty()) return std::nullopt;
    return rows.front().front();
}

}  // namespace

std::optional<std::string> storedCharacterName(Database& sessions, const std::string& sessionId) {
    // Only the name is returned; the ascension column is selected but not used.
    return singleValue(sessions, "SELECT charactername, ascension FROM sessions WHERE sessionid = ?;",
                       sessionId);
}

std::optional<std::string> storedServerAddress(Database& sessions, const std::string& sessionId) {
    return singleValue(sessions, "SELECT serverurl FROM sessions WHERE sessionid = ?;", sessionId);
}

RecordSessionFn recordSession(Database& sessions) {
    // Captures the database by reference, so nothing is written until the operation is called.
    return [&sessions](const std::string& sessionId, const Uri& server, const std::string& character,
                       std::int64_t ascension) {
        // A plain INSERT, so the primary key rejects a repeated session id instead of replacing
        // its row.
        dbExec(sessions,
               "INSERT INTO sessions (sessionid, timestamp, serverurl, charactername, ascension) VALUES(?, "
               "datetime('now'), ?, ?, ?);",
               {sessionId, server.toString(), character, std::to_string(ascension)});
    };
}

}  // namespace qg
