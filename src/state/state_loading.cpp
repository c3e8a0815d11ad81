/*
 * Builds a request's sets by following a chain of names: the session cookie names the session
 * file, that set names the character, ascension and day, and these name the other three files. A
 * session set without a character is replaced by one made from the game's pages, and one without a
 * day is completed through the day map file. What is found this way stays in memory, as nothing
 * here writes the session file.
 */
#include "state/state_loading.h"

#include <string>
#include <string_view>

#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"
#include "game/character_pane.h"
#include "game/character_sheet.h"
#include "game/form_password.h"
#include "session/session_id.h"
#include "state/state_files.h"

namespace qg {
namespace {

std::string entry(const StateSet& map, std::string_view name, std::string_view where) {
    auto it = map.find(name);
    if (it == map.end()) throw UserError(std::string(where) + " has no \"" + std::string(name) + "\" entry");
    return it->second;
}

// A fresh session set for the character that the pane shows.
StateMap identifyCharacter(const RefType& ref) {
    consoleLine("Retrieving session data...");
    CharpaneInfo pane = getCharpaneInfo(ref);
    Fact<std::string> pwd = fetchPwdHash(ref);
    consoleLine("retrieved name=" + pane.charName.get());
    return {{"character", pane.charName.get()}, {"pwd", pwd.get()}};
}

// The run and its day, through the day map file of this game day; the first load
// of a game day writes that file from the character sheet.
void findDay(const RefType& ref, StateMap& session) {
    consoleLine("Retrieving day data...");
    CharpaneInfo pane = getCharpaneInfo(ref);
    // The difference stays the same while both counters advance together: 5000 turns played with
    // 1200 in this run gives 3800, and ten turns later 5010 less 1210 gives 3800 again.
    std::string dayMap = dayMapFileName(pane.charName.get(), pane.turnsplayed.get() - pane.turnsthisrun.get(),
                                        pane.rollover.get());
    if (!readStateFile(dayMap).contains("day")) {
        CharsheetInfo sheet = getCharsheetInfo(ref);
        std::string ascension = printed(sheet.ascensionNumber.get());
        std::string day = printed(sheet.dayThisRun.get());
        consoleLine("retrieved asc=" + ascension + " day=" + day);
        writeStateFile(dayMap, {{"ascension number", ascension}, {"day", day}});
    }
    // Read again after a possible write, so both paths take the two values from the file. A file
    // with a day but no ascension number is not rewritten and fails at its entry below.
    StateSet known = readStateFile(dayMap);
    std::string where = "day map file " + dayMap;
    session.insert_or_assign("ascension number", entry(known, "ascension number", where));
    session.insert_or_assign("day", entry(known, "day", where));
}

}  // namespace

StateSets loadStateFromFiles(const RefType& ref) {
    auto sessionId = getSessionIdAndState(ref).first;
    if (!sessionId) throw UserError("the request carries no game session cookie");

    StateFileRecord* record = ref.stateFiles.get();
    StateSet session = readStateFile(sessionStateFileName(*sessionId), record);
    // The whole set is replaced, so other entries read from the file are dropped. The new set has
    // no day, so findDay runs next.
    if (!session.contains("character")) session = identifyCharacter(ref);
    if (!session.contains("day")) findDay(ref, session.edit());

    std::string character = entry(session, "character", "the session state");
    std::string ascension = entry(session, "ascension number", "the session state");
    std::string day = entry(session, "day", "the session state");

    StateSets sets;
    sets.character = readStateFile(characterStateFileName(character), record);
    sets.ascension = readStateFile(ascensionStateFileName(character, ascension), record);
    sets.day = readStateFile(dayStateFileName(character, ascension, day), record);
    sets.session = std::move(session);
    return sets;
}

}  // namespace qg
