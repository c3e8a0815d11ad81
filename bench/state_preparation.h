#pragma once
// A character logged in through the proxy, as the proxy itself leaves it after
// a login: the session's row in the sessions database and the four state files
// (session, character, ascension 1, day 1), written by the proxy's own code
// into the folders of QUILLGATE_DIRECTORY. The character's settings hold
// "run automation scripts" and further entries, up to the number asked for,
// shared among the character, ascension and day sets.
#include <string>

namespace bench {

struct LoggedInCharacter {
    std::string cookie;  // the Cookie header, "PHPSESSID=..."
    std::string name;
    std::string server;  // the game server's base address
    bool automation = false;
    int entries = 100;
};

void prepareLoggedInCharacter(const LoggedInCharacter& character);

// How the character's state database compares with its state files: of every
// entry in the four files of the session's state, how many have no row in
// their table and how many a row of another value.
struct StateCheck {
    long entries = 0;
    long missing = 0;
    long differing = 0;
};

StateCheck checkStoredState(const std::string& cookie);

}  // namespace bench
