/*
 * Prepares the state database on its writer while the request reads its state from the files. The
 * preparation looks up the session's rows, asks the game for whatever is missing there, and
 * creates the tables named after the ascension and day it finds. What it learns serves only these
 * tables and the day map; it is not handed back to the request.
 */
#include "state/state_database.h"

#include <optional>
#include <string_view>

#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"
#include "game/api.h"
#include "game/character_pane.h"
#include "game/character_sheet.h"
#include "game/form_password.h"
#include "session/session_id.h"
#include "state/state_loading.h"
#include "state/state_tables.h"
#include "storage/database_writers.h"

namespace qg {
namespace {

std::optional<std::string> entry(const StateMap& map, std::string_view name) {
    auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// The day of the ascension at this rollover: from the day map, or from the
// character sheet the first time the pair is seen, which adds it to the map.
std::string dayOf(const RefType& ref, Database& db, const std::string& ascension,
                  const std::string& rollover) {
    createDayMapTable(db);
    auto rows = dbQuery(db, "SELECT ascensionday FROM daymap WHERE ascensionnumber = ? AND rollover = ?;",
                        {ascension, rollover});
    // Only a single row with a non-null day is taken; no row, several rows or a null go on to the
    // character sheet.
    if (rows.size() == 1 && rows.front().size() == 1 && rows.front().front()) return *rows.front().front();
    std::string day = printed(getCharsheetInfo(ref).dayThisRun.get());
    consoleLine("DB:retrieved day=" + day);
    dbExec(db, "INSERT INTO daymap(ascensionnumber, rollover, ascensionday) VALUES(?, ?, ?);",
           {ascension, rollover, day});
    return day;
}

BigInt tableNumber(const std::optional<std::string>& text, std::string_view what) {
    // Absent and unreadable text end in the same failure, so only a parsed number reaches a table
    // name.
    auto number = text ? readAsMaybe<BigInt>(*text) : std::nullopt;
    if (!number)
        throw UserError("state database: the session's " + std::string(what) + " is not a whole number");
    return std::move(*number);
}

void prepareStateDatabase(const RefType& ref, Database& db) {
    auto sessionId = sessionIdFromCookie(ref.connection.cookie);
    if (!sessionId) throw UserError("state database: the request carries no game session cookie");
    std::string sessionTable = sessionTableName(*sessionId);
    createStateTable(db, sessionTable);
    StateMap rows = readStateTable(db, sessionTable);

    if (!rows.contains("character")) {
        commitBeforeWaiting(db);
        consoleLine("DB:Retrieving session data...");
        CharpaneInfo pane = getCharpaneInfo(ref);
        fetchPwdHash(ref);
        consoleLine("DB:retrieved name=" + pane.charName.get());
        // Rows without a character are not relied on for the rest either: clearing them empties
        // the day too, which forces the lookup below.
        rows.clear();
    }

    std::optional<std::string> ascension = entry(rows, "ascension number");
    std::optional<std::string> day = entry(rows, "day");
    if (!day) {
        commitBeforeWaiting(db);
        consoleLine("DB:Retrieving day data...");
        getCharpaneInfo(ref);  // a fresh page fetch, so that the status below is loaded after it
        CharacterInfo character = getApiCharacterInfo(ref);
        // Both values are replaced together, even if the rows held an ascension number, so that
        // the day belongs to that same ascension. get() raises here if the status lacked the fact.
        ascension = printed(character.ascension.get());
        day = dayOf(ref, db, *ascension, printed(character.rollover.get()));
    }

    createStateTable(db, characterTableName);
    BigInt ascensionNumber = tableNumber(ascension, "ascension number");
    createStateTable(db, ascensionTableName(ascensionNumber));
    // Ascension and day are both parsed before this table is created; an unreadable day therefore
    // leaves the character and ascension tables made but no day table.
    createStateTable(db, dayTableName(ascensionNumber, tableNumber(day, "day")));
}

}  // namespace

StateHolder loadStoredState(const RefType& ref) {
    loadStateFromDatabase(ref);
    return loadStateFromFiles(ref);
}

void loadStateFromDatabase(const RefType& ref) {
    // The request is captured by value because the action may run after this call has returned;
    // the copy still shares the request's cells through its pointers.
    ref.sessionData.withStateDb(ref, [ref](Database& db) { prepareStateDatabase(ref, db); });
}

std::string sessionCharacterName(const RefType& ref) {
    if (!ref.connection.characterName) throw UserError("the connection carries no character name");
    return *ref.connection.characterName;
}

}  // namespace qg
