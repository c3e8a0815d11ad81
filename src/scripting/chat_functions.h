#pragma once
// The chat script's own functions: the character's name, another player's id,
// and the chat state, a small store of named texts per character kept in the
// state file "chat-<character>.state" and read and written whole on every call.
#include <string>

#include "session/ref_type.h"

namespace qg {

// get_character_name() -> the name the request's connection carries; a
// Failure when it carries none.
std::string getCharacterName(const RefType& ref);
// get_player_id(name) -> the id in decimal, or "-1" when the game's answer does
// not name exactly one player.
std::string getPlayerId(const RefType& ref, const std::string& player);
// get_chat_state(name) -> the stored value, or the empty text.
std::string getChatState(const RefType& ref, const std::string& name);
// set_chat_state(name, value): replaces the file with one that holds the value too.
void setChatState(const RefType& ref, const std::string& name, const std::string& value);

}  // namespace qg
