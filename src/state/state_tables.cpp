#include "state/state_tables.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/failure.h"
#include "base/literal.h"

namespace qg {
namespace {

// Names made of letters, digits and "_" stand bare, as in every statement the
// program has always issued; any other (a negative number's minus sign) is quoted.
std::string sqlName(std::string_view table) {
    bool bare = !table.empty() && std::all_of(table.begin(), table.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (bare) return std::string(table);
    std::string quoted = "\"";
    for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::string sessionTableName(std::string_view sessionId) { return "session_" + std::string(sessionId); }

std::string ascensionTableName(const BigInt& ascension) { return "ascension_" + printed(ascension); }

std::string dayTableName(const BigInt& ascension, const BigInt& day) {
    return "day_" + printed(ascension) + "_" + printed(day);
}

void createStateTable(Database& db, std::string_view table) {
    dbExec(db,
           "CREATE TABLE IF NOT EXISTS " + sqlName(table) +
               "(name TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(name));",
           {});
}

StateMap readStateTable(Database& db, std::string_view table) {
    StateMap entries;
    for (const SqlRow& row : dbQuery(db, "SELECT name, value FROM " + sqlName(table) + ";", {})) {
        if (row.size() != 2 || !row[0] || !row[1])
            throw Failure("state table " + std::string(table) +
                          " holds a row that is not a name and a value");
        entries.insert_or_assign(*row[0], *row[1]);
    }
    return entries;
}

namespace {

// What each state table of a database holds, as read at its first store and
// kept up to date by every store since.
using StoredTables = std::map<std::string, StateSet, std::less<>>;

}  // namespace

void storeStateTable(Database& db, const std::string& table, const StateSet& entries) {
    StoredTables& stored = db.memo<StoredTables>();
    auto known = stored.find(table);
    if (known == stored.end()) {
        createStateTable(db, table);
        known = stored.emplace(table, readStateTable(db, table)).first;
    }
    StateSet& rows = known->second;
    if (rows.shares(entries)) return;

    const std::string sql = "INSERT OR REPLACE INTO " + sqlName(table) + "(name, value) VALUES(?, ?);";
    std::vector<StateMap::const_iterator> changed;
    bool rowsBeyondSet = false;  // a row whose name the set lacks
    auto row = rows.begin();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        for (; row != rows.end() && row->first < entry->first; ++row) rowsBeyondSet = true;
        if (row != rows.end() && row->first == entry->first) {
            if (row->second != entry->second) changed.push_back(entry);
            ++row;
        } else {
            changed.push_back(entry);
        }
    }
    rowsBeyondSet = rowsBeyondSet || row != rows.end();
    for (auto entry : changed) dbExec(db, sql, {entry->first, entry->second});
    // The table now holds the set, and beyond it the rows the set lacks.
    if (!rowsBeyondSet) {
        rows = entries;
        return;
    }
    StateMap& kept = rows.edit();
    for (auto entry : changed) kept.insert_or_assign(entry->first, entry->second);
}

void createDayMapTable(Database& db) {
    dbExec(db,
           "CREATE TABLE IF NOT EXISTS daymap(ascensionnumber INTEGER NOT NULL, rollover INTEGER NOT NULL, "
           "ascensionday INTEGER NOT NULL, PRIMARY KEY(ascensionnumber, rollover));",
           {});
}

}  // namespace qg
