#include "state_preparation.h"

#include "base/failure.h"
#include "base/uri.h"
#include "server/sessions_table.h"
#include "session/session_id.h"
#include "state/state_files.h"
#include "storage/database.h"

namespace bench {
namespace {

// An entry of the kind scripts keep: a short name and a value of a few words.
void addEntries(qg::StateMap& set, const std::string& kind, int count) {
    for (int i = 0; i < count; ++i)
        set.emplace(kind + " note " + std::to_string(i),
                    "value " + std::to_string(i * 7919 % 1000) + " of " + kind);
}

}  // namespace

void prepareLoggedInCharacter(const LoggedInCharacter& character) {
    auto sessionId = qg::sessionIdFromCookie(character.cookie);
    auto server = qg::Uri::parseAbsolute(character.server);
    if (!sessionId || !server) throw qg::Failure("a session cookie and a server address are needed");

    auto sessions = qg::openDatabaseFor(qg::FolderKind::state, std::string(qg::sessionsDatabaseName));
    qg::dbExec(*sessions, qg::createSessionsTableSql, {});
    qg::recordSession (*sessions)(*sessionId, *server, character.name, 1);

    qg::StateMap settings{{"run automation scripts", character.automation ? "yes" : "no"}};
    qg::StateMap ascension;
    qg::StateMap day;
    const int rest = character.entries - 1;
    addEntries(settings, "character", rest - 2 * (rest / 3));
    addEntries(ascension, "ascension", rest / 3);
    addEntries(day, "day", rest / 3);

    qg::writeStateFile(qg::sessionStateFileName(*sessionId), {{"character", character.name},
                                                              {"pwd", "0123456789abcdef0123456789abcdef"},
                                                              {"ascension number", "1"},
                                                              {"day", "1"}});
    qg::writeStateFile(qg::characterStateFileName(character.name), settings);
    qg::writeStateFile(qg::ascensionStateFileName(character.name, "1"), ascension);
    qg::writeStateFile(qg::dayStateFileName(character.name, "1", "1"), day);
}

}  // namespace bench
