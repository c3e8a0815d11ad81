#pragma once
// A small game of our own on the stand-in game server, enough to play through
// the proxy: a login that gives each character a session cookie of its own, the
// game's API status, the character pane and sheet, the action-bar store, chat,
// and a few plain pages with links. The end-to-end tests and the demo use it.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/form.h"
#include "support/stand_in_game.h"

namespace qg::test {

// One request to the action-bar store: its target as sent (path and query,
// still encoded), and for a POST the fields of its form in their order.
struct ActionBarRequest {
    std::string method;
    std::string target;
    FormParams form;
    bool operator==(const ActionBarRequest&) const = default;
};

struct StandInCharacter {
    std::string name;
    std::string sessionValue;  // the PHPSESSID that its login gives
    int ascensions = 0;        // finished ones: the current run is one more
    int turnsplayed = 1000;
    int turnsthisrun = 100;
    int daysThisRun = 3;
    std::string pwd = "0123456789abcdef";
};

// Bob (PHPSESSID=standinbob, ascension 12) and Alice (PHPSESSID=standinalice, ascension 4).
std::vector<StandInCharacter> standInCharacters();

// Bob's session cookie, as his login gives it, and his form password.
inline const std::string bobCookie = "PHPSESSID=standinbob";
inline const std::string bobPwd = "0123456789abcdef";

// The pages this game serves, on top of whatever the test adds to the stand-in.
// A login names its character by "loginname" (compared without regard to case);
// an unknown name gets the login page again, without a cookie. The API status,
// pane and sheet belong to the character whose session cookie comes with the
// request; without one they are the login page, as for a session not logged in.
class StandInKingdom {
  public:
    explicit StandInKingdom(StandInGame& game,
                            std::vector<StandInCharacter> characters = standInCharacters());
    StandInKingdom(const StandInKingdom&) = delete;
    StandInKingdom& operator=(const StandInKingdom&) = delete;

    // The action-bar object stored for the character, as JSON text.
    std::string actionBar(const std::string& name) const;
    void setActionBar(const std::string& name, std::string json);
    // Every request that reached the action-bar store, in order.
    std::vector<ActionBarRequest> actionBarRequests() const;

    static std::string loginPage();
    static std::string mainPage();

    // The answer to an API status request, as this game gives it.
    Reply apiAnswer(const SeenRequest& seen) const;

  private:
    const StandInCharacter* characterOf(const SeenRequest& seen) const;
    const StandInCharacter* characterNamed(const std::string& loginName) const;
    std::string apiStatus(const StandInCharacter& c) const;
    void recordActionBarRequest(const Request& request);

    std::vector<StandInCharacter> characters_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> actionBars_;  // by character name
    std::vector<ActionBarRequest> actionBarRequests_;
};

}  // namespace qg::test
