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
void storeTables(Database& db, const StateTables& tables) {
    dbExec(db, "SAVEPOINT save_state;", {});
    try {
        for (const auto& [table, entries] : tables) {
            createStateTable(db, table);
            storeStateTable(db, table, entries);
        }
        dbExec(db, "RELEASE save_state;", {});
    } catch (const std::exception&) {
        rollBack(db);
        throw;
    }
}

// Whether the tables hold these sets, in the order a save stores them.
bool storedAs(const StateTables& tables, const std::string& sessionTable, const StateMap& session,
              const StateSets& sets) {
    return tables.size() == 4 && tables[0].first == sessionTable && tables[0].second == session &&
           tables[1].second == sets.character && tables[2].second == sets.ascension &&
           tables[3].second == sets.day;
}

}  // namespace

void saveState(const RefType& ref) {
    auto sessionId = sessionIdFromCookie(ref.connection.cookie);
    if (!sessionId || !ref.stateRef || !*ref.stateRef) return;
    const StateSets& sets = **ref.stateRef;
    StateRecord* record = ref.stateRecord.get();
    // A cleared session keeps its file empty; the other files are still named by the set as held.
    const StateMap cleared;
    const StateMap& session = sets.sessionCleared ? cleared : sets.session;
    const std::string sessionTable = sessionTableName(*sessionId);

    // The same sets as this request's last save: the files hold them (nothing else writes them
    // meanwhile), and the rows are that save's, stored again.
    std::shared_ptr<const StateTables> tables = record ? record->lastSave() : nullptr;
    if (!tables || !storedAs(*tables, sessionTable, session, sets)) {
        writeStateFile(sessionStateFileName(*sessionId), session, record);
        std::string character = sessionEntry(sets, "character");
        writeStateFile(characterStateFileName(character), sets.character, record);
        BigInt ascension = sessionNumber(sets, "ascension number");
        writeStateFile(ascensionStateFileName(character, printed(ascension)), sets.ascension, record);
        BigInt day = sessionNumber(sets, "day");
        writeStateFile(dayStateFileName(character, printed(ascension), printed(day)), sets.day, record);
        // The rows take a copy of each set along, made once and shared by the saves that find it unchanged.
        tables =
            std::make_shared<const StateTables>(StateTables{{sessionTable, session},
                                                            {std::string(characterTableName), sets.character},
                                                            {ascensionTableName(ascension), sets.ascension},
                                                            {dayTableName(ascension, day), sets.day}});
        if (record) record->recordSave(tables);
    }
    ref.sessionData.withStateDb(ref, [tables](Database& db) { storeTables(db, *tables); });
}

void clearSessionStateFile(const RefType& ref) {
    auto sessionId = getSessionIdAndState(ref).first;
    if (!sessionId)
        throw UserError("cannot clear the session state: the request carries no game session cookie");
    writeStateFile(sessionStateFileName(*sessionId), {}, ref.stateRecord.get());
    if (ref.stateRef && *ref.stateRef) (*ref.stateRef)->sessionCleared = true;
}

}  // namespace qg
