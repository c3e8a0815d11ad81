/*
 * Looks up player names and ids and keeps a character's chat texts in a state file, whose name
 * both reading and writing derive from the session's character.
 */
#include "scripting/chat_functions.h"

#include "game/form_password.h"
#include "state/state_database.h"
#include "state/state_files.h"

namespace qg {
namespace {

std::string chatStateFileName(const std::string& character) { return "chat-" + character + ".state"; }

}  // namespace

std::string getCharacterName(const RefType& ref) { return sessionCharacterName(ref); }

std::string getPlayerId(const RefType& ref, const std::string& player) {
    auto id = lookupPlayerId(player, ref);
    return id ? id->str() : "-1";
}

std::string getChatState(const RefType& ref, const std::string& name) {
    StateSet chat = readStateFile(chatStateFileName(sessionCharacterName(ref)));
    auto found = chat.find(name);
    return found == chat.end() ? "" : found->second;
}

void setChatState(const RefType& ref, const std::string& name, const std::string& value) {
    std::string file = chatStateFileName(sessionCharacterName(ref));
    // The existing entries are read first because the write replaces the whole file; without them,
    // all other names would be lost.
    StateMap chat = readStateFile(file).entries();
    chat.insert_or_assign(name, value);
    writeStateFile(file, chat);
}

}  // namespace qg
