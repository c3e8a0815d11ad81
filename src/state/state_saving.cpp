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

// Whether the save stored these sets, named as they name them now.
bool storedAs(const StateSave& save, const std::string& sessionTable, const StateMap& session,
              const StateSets& sets) {
    const StateTables& tables = save.tables;
    return save.namingSession == sets.session && tables.size() == 4 && tables[0].first == sessionTable &&
           tables[0].second == session && tables[1].second == sets.character &&
           tables[2].second == sets.ascension && tables[3].second == sets.day;
}

// Prints the sets, writes the four files and takes a copy of each set for the rows.
std::shared_ptr<const StateSave> writeFiles(const std::string& sessionId, const StateMap& session,
                                            const StateSets& sets) {
    auto save = std::make_shared<StateSave>();
    save->namingSession = sets.session;
    auto write = [&](std::string file, const StateMap& entries) {
        std::string text = printed(entries);
        writeStateText(file, text);
        save->files.emplace_back(std::move(file), std::move(text));
    };
    write(sessionStateFileName(sessionId), session);
    std::string character = sessionEntry(sets, "character");
    write(characterStateFileName(character), sets.character);
    BigInt ascension = sessionNumber(sets, "ascension number");
    write(ascensionStateFileName(character, printed(ascension)), sets.ascension);
    BigInt day = sessionNumber(sets, "day");
    write(dayStateFileName(character, printed(ascension), printed(day)), sets.day);
    save->tables = {{sessionTableName(sessionId), session},
                    {std::string(characterTableName), sets.character},
                    {ascensionTableName(ascension), sets.ascension},
                    {dayTableName(ascension, day), sets.day}};
    return save;
}

}  // namespace

void saveState(const RefType& ref) {
    auto sessionId = sessionIdFromCookie(ref.connection.cookie);
    if (!sessionId || !ref.stateRef || !*ref.stateRef) return;
    const StateSets& sets = **ref.stateRef;
    // A cleared session keeps its file empty; the other files are still named by the set as held.
    const StateMap cleared;
    const StateMap& session = sets.sessionCleared ? cleared : sets.session;

    // Finding the sets as the request's last save stored them, the save gives each file that
    // save's text again (a file changed or removed meanwhile is written anew) and stores its rows.
    LastStateSave* last = ref.lastStateSave.get();
    std::shared_ptr<const StateSave> save = last ? last->get() : nullptr;
    if (save && storedAs(*save, sessionTableName(*sessionId), session, sets)) {
        for (const auto& [file, text] : save->files) writeStateText(file, text);
    } else {
        save = writeFiles(*sessionId, session, sets);
        if (last) last->set(save);
    }
    ref.sessionData.withStateDb(ref, [save](Database& db) { storeTables(db, save->tables); });
}

void clearSessionStateFile(const RefType& ref) {
    auto sessionId = getSessionIdAndState(ref).first;
    if (!sessionId)
        throw UserError("cannot clear the session state: the request carries no game session cookie");
    writeStateFile(sessionStateFileName(*sessionId), {});
    if (ref.stateRef && *ref.stateRef) (*ref.stateRef)->sessionCleared = true;
}

}  // namespace qg
