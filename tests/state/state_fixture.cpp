/*
 * Gives the state tests a data folder of their own, a game that answers from memory, and direct
 * access to the state database. ScratchFolder points QUILLGATE_DIRECTORY at a new folder, and both
 * the file helpers and openStateDatabase work in the "state" folder below it. FakeGame puts its
 * own functions into a request, so that each fetch is recorded and answered from the stored pages.
 * StateDatabases adds real writers, whose threads may call back into the game, which is why
 * FakeGame's data is guarded by a mutex.
 */
#include "state_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "session/database_access.h"
#include "state/state_files.h"
#include "storage/database.h"

namespace qg::test {
namespace fs = std::filesystem;

// mkdtemp replaces the X characters in place, so it needs the string's own writable buffer, and
// base_ can be taken from it only afterwards. The variable belongs to the whole process and is
// unset on destruction rather than restored, so two of these folders must not live at the same
// time.
ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillgate-state-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    base_ = pattern;
    setenv("QUILLGATE_DIRECTORY", base_.string().c_str(), 1);
}

ScratchFolder::~ScratchFolder() {
    unsetenv("QUILLGATE_DIRECTORY");
    // The overload with an error code does not throw when a file cannot be removed, which matters
    // in a destructor.
    std::error_code ignored;
    fs::remove_all(base_, ignored);
}

fs::path ScratchFolder::stateFile(std::string_view name) const { return base_ / "state" / name; }

bool ScratchFolder::hasStateFile(std::string_view name) const { return fs::exists(stateFile(name)); }

std::string ScratchFolder::readStateBytes(std::string_view name) const {
    std::ifstream in(stateFile(name), std::ios::binary);
    // A missing file marks the test as failed but does not stop it. The caller goes on with an
    // empty string.
    if (!in) ADD_FAILURE() << "no state file " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ScratchFolder::writeStateBytes(std::string_view name, std::string_view bytes) const {
    // The constructor makes just the base folder, so the first write has to create "state".
    fs::create_directories(base_ / "state");
    std::ofstream out(stateFile(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ScratchFolder::stateFiles() const {
    std::vector<std::string> names;
    // Before anything is stored there is no "state" folder, and iterating over it would throw.
    // Tests that expect nothing to be written rely on the empty list.
    if (!fs::exists(base_ / "state")) return names;
    for (const auto& entry : fs::directory_iterator(base_ / "state"))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make exact comparisons possible.
    std::sort(names.begin(), names.end());
    return names;
}

void FakeGame::setPage(std::string path, std::string text) {
    std::lock_guard lock(mutex_);
    pages_.insert_or_assign(std::move(path), std::move(text));
}

void FakeGame::setApiStatus(std::string text) {
    std::lock_guard lock(mutex_);
    apiStatus_ = std::move(text);
}

std::vector<std::string> FakeGame::fetched() const {
    std::lock_guard lock(mutex_);
    return fetched_;
}

int FakeGame::fetchCount(std::string_view path) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& address : fetched_)
        if (address.substr(0, address.find('?')) == path) ++count;
    return count;
}

FetchResult FakeGame::fetch(const Uri& uri) {
    std::lock_guard lock(mutex_);
    // Recorded before the lookup, so a fetch of an unknown page is counted too. The lookup itself
    // uses the path without the query.
    fetched_.push_back(uri.path + uri.query);
    auto page = pages_.find(uri.path);
    if (page == pages_.end()) return {"<html>Log in</html>", uriFromString("/login.php"), {}};
    return {page->second, uri, {}};
}

// The functions stored in the request hold a pointer to this game, so the game must outlive the
// request and any queued action that uses it. Each call makes a new, empty state holder: nothing
// counts as loaded until a test assigns a state or a load supplies one.
RefType FakeGame::request(std::optional<std::string> cookie, std::optional<std::string> characterName,
                          DatabaseActionFn withStateDb) {
    RefType ref;
    FetchPageFn fetch = [this](const RefType&, const Uri& uri, const OptionalForm&) {
        return this->fetch(uri);
    };
    ref.fetchPage = fetch;
    ref.fetchPageDirect = fetch;
    ref.getApiStatus = [this](const RefType&) {
        std::lock_guard lock(mutex_);
        return apiStatus_;
    };
    ref.connection.cookie = std::move(cookie);
    ref.connection.characterName = std::move(characterName);
    ref.stateRef = std::make_shared<StateHolder>();
    ref.stateFiles = std::make_shared<StateFileRecord>();  // as every request of the program has one
    ref.sessionData.withStateDb = std::move(withStateDb);
    return ref;
}

DatabaseActionFn StateDatabases::withStateDb() {
    return makeWithStateDb(writers.queues().queueStateDatabaseAction);
}

// Needs a living ScratchFolder, since the base path comes from the environment variable. The
// folder is created first because a test may open the database before any state file exists.
std::unique_ptr<Database> openStateDatabase(std::string_view character) {
    const char* base = std::getenv("QUILLGATE_DIRECTORY");
    std::filesystem::create_directories(std::string(base) + "/state");
    return Database::open(std::string(base) + "/state/character-" + std::string(character) +
                          ".state.sqlite3");
}

std::vector<std::string> stateTables(std::string_view character) {
    return stateRows(character, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;");
}

std::vector<std::string> stateRows(std::string_view character, std::string_view sql) {
    auto db = openStateDatabase(character);
    std::vector<std::string> rows;
    for (const SqlRow& row : dbQuery(*db, sql, {})) {
        std::string text;
        // For example, a day map row with the columns 12, 1700000000 and 4 becomes
        // "12=1700000000=4". An SQL NULL shows as the word NULL.
        for (std::size_t i = 0; i < row.size(); ++i) text += (i == 0 ? "" : "=") + row[i].value_or("NULL");
        rows.push_back(text);
    }
    return rows;
}

}  // namespace qg::test
