#pragma once
// What the state tests share: a scratch data folder, a game of our own whose
// pages are fixture texts, and the character pane and sheet as the game writes them.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/ref_type.h"
#include "session/session_id.h"
#include "session/state_sets.h"
#include "storage/database_writers.h"
#include "support/character_pages.h"
#include "support/stand_in_kingdom.h"

namespace qg::test {

// A fresh base folder, set as QUILLGATE_DIRECTORY while it lives.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path stateFile(std::string_view name) const;
    bool hasStateFile(std::string_view name) const;
    std::string readStateBytes(std::string_view name) const;
    void writeStateBytes(std::string_view name, std::string_view bytes) const;
    // The names of the files in the state folder, in order.
    std::vector<std::string> stateFiles() const;

  private:
    std::filesystem::path base_;
};

// The game's pages by path. A path it does not know answers from "/login.php",
// as the game does for a session that is not logged in. Fetches may come from
// any thread (the state database's writer runs some).
class FakeGame {
  public:
    void setPage(std::string path, std::string text);
    void setApiStatus(std::string text);
    // The addresses fetched so far, in order.
    std::vector<std::string> fetched() const;
    int fetchCount(std::string_view path) const;

    // A request of this game's session: the fetch fields answer from the pages,
    // the state database runner is the one given (none: nothing may be queued).
    RefType request(std::optional<std::string> cookie, std::optional<std::string> characterName = "Bob",
                    DatabaseActionFn withStateDb = {});

  private:
    FetchResult fetch(const Uri& uri);

    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> pages_;
    std::string apiStatus_ = "{}";
    std::vector<std::string> fetched_;
};

// Bob's game session, as the state files and tables name it.
inline const std::string bobSession = *sessionIdFromCookie(bobCookie);
inline const std::string bobSessionTable = "session_" + bobSession;

// Runs the state database actions on real writers in the scratch folder.
struct StateDatabases {
    DatabaseWriters writers;
    DatabaseActionFn withStateDb();
    // Lets every queued action run and closes the databases.
    void finish() { writers.finish(); }
};

// The character's state database in the scratch folder, opened beside its writer.
std::unique_ptr<Database> openStateDatabase(std::string_view character);
// The names of the tables of the character's state database in the scratch folder.
std::vector<std::string> stateTables(std::string_view character);
// The rows of a query on that database, each row's texts joined by "=".
std::vector<std::string> stateRows(std::string_view character, std::string_view sql);

}  // namespace qg::test
