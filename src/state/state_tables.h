#pragma once
// The name/value tables of a character's state database, one row per entry of a
// state set: a table per game session, one for the character, one per ascension
// and one per day of an ascension, plus the day map. The functions run on the
// database's writer, which owns the Database.
#include <string>
#include <string_view>

#include "base/big_int.h"
#include "session/state_sets.h"
#include "storage/database.h"

namespace qg {

std::string sessionTableName(std::string_view sessionId);  // "session_" + id
inline constexpr std::string_view characterTableName = "character";
std::string ascensionTableName(const BigInt& ascension);               // "ascension_12"
std::string dayTableName(const BigInt& ascension, const BigInt& day);  // "day_12_3"

// Creates the table when it does not exist yet.
void createStateTable(Database& db, std::string_view table);
// The table's rows as a map; a row that is not two present texts is a Failure.
StateMap readStateTable(Database& db, std::string_view table);
// Brings the table up to date with the set, creating it when missing: inserts
// or replaces, in ascending order of the names, the row of each entry that the
// table does not hold with that value; rows of names no longer in the set stay.
// The database remembers what it stored (Database::memo), so that a set stored
// before costs no statement, and a set with one changed entry one statement.
void storeStateTable(Database& db, const std::string& table, const StateSet& entries);

// The day map: the day of the ascension while the game's rollover value reads so.
void createDayMapTable(Database& db);

}  // namespace qg
