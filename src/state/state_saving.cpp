#include "state/state_saving.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/literal.h"
#include "session/session_id.h"
#include "state/state_files.h"
#include "state/state_tables.h"

namespace qg {
namespace {

struct TableRows {
    std::string table;
    StateMap entries;
};

std::string sessionEntry(const StateSets& sets, std::string_view name) {
    auto it = sets.session.find(name);
    if (it == sets.session.end())
        throw UserError("cannot save the state: the session state has no \"" + std::string(name) +
                        "\" entry");
    return it->second;
}

BigInt sessionNumber(const StateSets& sets, std::string_view name) {
    auto number = readAsMaybe<BigInt>(sessionEntry(sets, name));
    if (!number)
        throw UserError("cannot save the state: the session's \"" + std::string(name) +
                        "\" is not a whole number");
    return std::move(*number);
}

void rollBack(Database& db) {
    try {
        dbExec(db, "ROLLBACK TO save_state;", {});
        dbExec(db, "RELEASE save_state;", {});
    } catch (const std::exception&) {
        // The failure that led here is the one to report; dbExec has shown this one.
    }
}

// All rows of one save take effect together, or none of them: one savepoint
// costs a fraction of a commit per row, and nests in any batch the writer opens.
void storeTables(Database& db, const std::vector<TableRows>& tables) {
    dbExec(db, "SAVEPOINT save_state;", {});
    try {
        for (const TableRows& rows : tables) {
            createStateTable(db, rows.table);
            storeStateTable(db, rows.table, rows.entries);
        }
        dbExec(db, "RELEASE save_state;", {});
    } catch (const std::exception&) {
        rollBack(db);
        throw;
    }
}

}  // namespace

void saveState(const RefType& ref) {
    auto sessionId = sessionIdFromCookie(ref.connection.cookie);
    if (!sessionId || !ref.stateRef || !*ref.stateRef) return;
    const StateSets& sets = **ref.stateRef;
    // A cleared session keeps its file empty; the other files are still named by the set as held.
    StateMap session = sets.sessionCleared ? StateMap{} : sets.session;

    StateFileTexts* record = ref.stateFiles.get();
    writeStateFile(sessionStateFileName(*sessionId), session, record);
    std::string character = sessionEntry(sets, "character");
    writeStateFile(characterStateFileName(character), sets.character, record);
    BigInt ascension = sessionNumber(sets, "ascension number");
    writeStateFile(ascensionStateFileName(character, printed(ascension)), sets.ascension, record);
    BigInt day = sessionNumber(sets, "day");
    writeStateFile(dayStateFileName(character, printed(ascension), printed(day)), sets.day, record);

    // The rows take a copy of each set along, made once: an initializer list would copy them again.
    std::vector<TableRows> tables;
    tables.reserve(4);
    tables.push_back({sessionTableName(*sessionId), std::move(session)});
    tables.push_back({std::string(characterTableName), sets.character});
    tables.push_back({ascensionTableName(ascension), sets.ascension});
    tables.push_back({dayTableName(ascension, day), sets.day});
    ref.sessionData.withStateDb(ref, [tables = std::move(tables)](Database& db) { storeTables(db, tables); });
}

void clearSessionStateFile(const RefType& ref) {
    auto sessionId = getSessionIdAndState(ref).first;
    if (!sessionId)
        throw UserError("cannot clear the session state: the request carries no game session cookie");
    writeStateFile(sessionStateFileName(*sessionId), {}, ref.stateFiles.get());
    if (ref.stateRef && *ref.stateRef) (*ref.stateRef)->sessionCleared = true;
}

}  // namespace qg
