/*
 * Stores the sets twice: first as files, during the call, then as table rows through an action
 * handed to the session's database. The session set supplies the names for both, so each later
 * file is written only after the entries that name it have been found and checked. Clearing works
 * through a flag on the loaded sets, which a later save reads to keep the session file and its
 * stored set empty.
 */
#include "state/state_saving.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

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

// The callers print the number again, so the file and the table of one ascension or day are named
// from the same parsed value and not from the entry's raw text.
BigInt sessionNumber(const StateSets& sets, std::string_view name) {
    auto number = readAsMaybe<BigInt>(sessionEntry(sets, name));
    if (!number)
        throw UserError("cannot save the state: the session's \"" + std::string(name) +
                        "\" is not a whole number");
    return std::move(*number);
}

// The four tables of a save with the sets they are to hold.
using StateTables = std::array<std::pair<std::string, StateSet>, 4>;

}  // namespace

void saveState(const RefType& ref) {
    auto sessionId = sessionIdFromCookie(ref.connection.cookie);
    // Each can be absent by itself: the cookie, the holder, or the sets inside the holder.
    if (!sessionId || !ref.stateRef || !*ref.stateRef) return;
    const StateSets& sets = **ref.stateRef;
    // A cleared session keeps its file empty; the other files are still named by the set as held.
    const StateSet session = sets.sessionCleared ? StateSet{} : sets.session;
    StateFileRecord* record = ref.stateFiles.get();

    keepStateFile(sessionStateFileName(*sessionId), session, record);
    std::string character = sessionEntry(sets, "character");
    keepStateFile(characterStateFileName(character), sets.character, record);
    BigInt ascension = sessionNumber(sets, "ascension number");
    keepStateFile(ascensionStateFileName(character, printed(ascension)), sets.ascension, record);
    BigInt day = sessionNumber(sets, "day");
    keepStateFile(dayStateFileName(character, printed(ascension), printed(day)), sets.day, record);

    StateTables tables{{{sessionTableName(*sessionId), session},
                        {std::string(characterTableName), sets.character},
                        {ascensionTableName(ascension), sets.ascension},
                        {dayTableName(ascension, day), sets.day}}};
    // The action owns its four sets, so it does not depend on this function's locals when it runs
    // later.
    ref.sessionData.withStateDb(ref, [tables = std::move(tables)](Database& db) {
        for (const auto& [table, entries] : tables) storeStateTable(db, table, entries);
    });
}

void clearSessionStateFile(const RefType& ref) {
    auto sessionId = getSessionIdAndState(ref).first;
    if (!sessionId)
        throw UserError("cannot clear the session state: the request carries no game session cookie");
    keepStateFile(sessionStateFileName(*sessionId), StateSet{}, ref.stateFiles.get());
    // Set only after the file has been emptied: if that throws, the flag stays as it was and later
    // saves still store the session set.
    if (ref.stateRef && *ref.stateRef) (*ref.stateRef)->sessionCleared = true;
}

}  // namespace qg
