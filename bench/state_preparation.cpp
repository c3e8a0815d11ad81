/*
 * Sets up a logged-in character's stored state, and separately compares state files with the
 * database tables. Preparation writes a session row and four files; it writes no state tables
 * itself. The check starts from the cookie: the session file gives the character, ascension and
 * day, and these give the names of the other files and tables. Both functions use the same qg
 * naming functions, so they agree on where a state file lies.
 */
#include "state_preparation.h"

#include "base/failure.h"
#include "base/literal.h"
#include "base/uri.h"
#include "server/sessions_table.h"
#include "session/session_id.h"
#include "state/state_files.h"
#include "state/state_tables.h"
#include "storage/database.h"

namespace bench {
namespace {

// An entry of the kind scripts keep: a short name and a value of a few words.
void addEntries(qg::StateMap& set, const std::string& kind, int count) {
    // The index keeps the names distinct, and the multiplication scatters the numbers in the
    // values: 0, 919, 838 for the first three.
    for (int i = 0; i < count; ++i)
        set.emplace(kind + " note " + std::to_string(i),
                    "value " + std::to_string(i * 7919 % 1000) + " of " + kind);
}

}  // namespace

void prepareLoggedInCharacter(const LoggedInCharacter& character) {
    auto sessionId = qg::sessionIdFromCookie(character.cookie);
    auto server = qg::Uri::parseAbsolute(character.server);
    // Both inputs are checked before anything is written, so a bad cookie or address leaves no
    // partial login behind.
    if (!sessionId || !server) throw qg::Failure("a session cookie and a server address are needed");

    auto sessions = qg::openDatabaseFor(qg::FolderKind::state, std::string(qg::sessionsDatabaseName));
    qg::dbExec(*sessions, qg::createSessionsTableSql, {});
    qg::recordSession (*sessions)(*sessionId, *server, character.name, 1);

    qg::StateMap settings{{"run automation scripts", character.automation ? "yes" : "no"}};
    qg::StateMap ascension;
    qg::StateMap day;
    // One entry is the automation setting. For 100 entries rest is 99 and each set gets 33, so the
    // character file holds 34; for 101 the remainder goes to the character set, making 35. With 1
    // or fewer only the automation setting is written.
    const int rest = character.entries - 1;
    addEntries(settings, "character", rest - 2 * (rest / 3));
    addEntries(ascension, "ascension", rest / 3);
    addEntries(day, "day", rest / 3);

    // The ascension number and day here must match the "1" in the file names below, because
    // checkStoredState() finds those files through these entries.
    qg::writeStateFile(qg::sessionStateFileName(*sessionId), {{"character", character.name},
                                                              {"pwd", "0123456789abcdef0123456789abcdef"},
                                                              {"ascension number", "1"},
                                                              {"day", "1"}});
    qg::writeStateFile(qg::characterStateFileName(character.name), settings);
    qg::writeStateFile(qg::ascensionStateFileName(character.name, "1"), ascension);
    qg::writeStateFile(qg::dayStateFileName(character.name, "1", "1"), day);
}

StateCheck checkStoredState(const std::string& cookie) {
    auto sessionId = qg::sessionIdFromCookie(cookie);
    if (!sessionId) throw qg::Failure("no session id in " + cookie);
    qg::StateSet session = qg::readStateFile(qg::sessionStateFileName(*sessionId));
    const std::string& name = session.at("character");
    const std::string& ascension = session.at("ascension number");
    const std::string& day = session.at("day");
    // Table names take the ascension and day as numbers, while file names take the text as stored,
    // so both must read as whole numbers.
    auto number = [](const std::string& text) { return *qg::readAsMaybe<qg::BigInt>(text); };
    const std::pair<std::string, std::string> sets[] = {
        {qg::sessionStateFileName(*sessionId), qg::sessionTableName(*sessionId)},
        {qg::characterStateFileName(name), std::string(qg::characterTableName)},
        {qg::ascensionStateFileName(name, ascension), qg::ascensionTableName(number(ascension))},
        {qg::dayStateFileName(name, ascension, day), qg::dayTableName(number(ascension), number(day))},
    };
    auto db = qg::openDatabaseFor(qg::FolderKind::state, "character-" + name + ".state.sqlite3");
    StateCheck check;
    // The comparison runs from file to table: a row whose entry is not in the file is not counted.
    // An entry is either missing or differing, never both, so the matching ones are entries less
    // the other two counts.
    for (const auto& [file, table] : sets) {
        const qg::StateMap rows = qg::readStateTable(*db, table);
        for (const auto& [entry, value] : qg::readStateFile(file)) {
            ++check.entries;
            auto row = rows.find(entry);
            if (row == rows.end())
                ++check.missing;
            else if (row->second != value)
                ++check.differing;
        }
    }
    return check;
}

}  // namespace bench
