/*
 * Reads and writes the state files while avoiding needless work. A file's stamp, its size and
 * change time, stands for its content: a read with a record may take the set from the process-wide
 * cache, and a save is skipped when the record knows the same map under the same stamp. Failing
 * that, the bytes are compared before anything is written. Each request has its own record, while
 * the cache is common to all, and each is guarded by its own lock.
 */
#include "state/state_files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "base/console.h"
#include "base/literal.h"
#include "platform/platform.h"
#include "storage/atomic_file.h"
#include "storage/data_folders.h"

namespace qg {
namespace {

// What writeFileAtomically leaves in the file: the text and one CR LF.
bool holdsBytes(const std::string& path, const std::string& text) {
    try {
        auto bytes = readFileIfPresent(path);
        // The size test comes first and makes the other two exact: a text of 10 bytes needs a file
        // of 12, so prefix and ending cover the file without overlap.
        return bytes && bytes->size() == text.size() + 2 && bytes->starts_with(text) &&
               bytes->ends_with("\r\n");
    } catch (const std::exception&) {
        return false;  // unreadable: the write decides
    }
}

using Stamp = StateFileRecord::Stamp;

// The sets of the state files that requests read or wrote last, by path, with
// each file's stamp then: a file found with the same stamp still holds that set,
// so that the next request need not read and parse it again. The few files used
// last are kept; shared by every request, under its lock.
class RecentStateFiles {
  public:
    std::optional<StateSet> find(const std::string& path, const Stamp& stamp) {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(path);
        // An entry with another stamp is left in place; keep() replaces it once the file has been
        // read or written anew.
        if (found == entries_.end() || found->second.stamp != stamp) return std::nullopt;
        found->second.used = ++uses_;
        return found->second.set;
    }

    void keep(const std::string& path, const StateSet& set, const Stamp& stamp) {
        std::lock_guard lock(mutex_);
        entries_.insert_or_assign(path, Entry{set, stamp, ++uses_});
        // One call adds at most one entry, so dropping one is enough: the 17th path pushes out the
        // entry with the lowest use count. The new entry has the highest count and is never the
        // one dropped.
        if (entries_.size() <= kept) return;
        auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.used < b.second.used;
        });
        entries_.erase(oldest);
    }

  private:
    static constexpr std::size_t kept = 16;
    struct Entry {
        StateSet set;
        Stamp stamp;
        std::uint64_t used;
    };
    std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::uint64_t uses_ = 0;
};

RecentStateFiles& recentStateFiles() {
    static RecentStateFiles files;
    return files;
}

}  // namespace

std::optional<StateFileRecord::Stamp> StateFileRecord::stampOf(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file = platform::filesystemPath(path);
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // A missing or unreadable file gives no stamp instead of an exception, and callers then take
    // the longer way.
    if (error) return std::nullopt;
    const auto changed = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    return Stamp{size, std::chrono::duration_cast<std::chrono::nanoseconds>(changed.time_since_epoch())};
}

bool StateFileRecord::holds(const std::string& file, const StateSet& set,
                            const std::optional<Stamp>& now) const {
    std::lock_guard lock(mutex_);
    auto known = files_.find(file);
    // Compares the map's identity, not its entries. Remembering a set copies it and so marks its
    // map as shared; any later edit moves to a new node, and shares() turns false. Without a
    // present stamp the answer is no, so a deleted file is written again.
    return now && known != files_.end() && known->second.set.shares(set) && known->second.stamp == *now;
}

void StateFileRecord::remember(const std::string& file, const StateSet& set, std::optional<Stamp> stamp) {
    std::lock_guard lock(mutex_);
    // Without a stamp nothing can be verified later, so an older entry is dropped rather than left
    // to describe a former state of the file.
    if (stamp)
        files_.insert_or_assign(file, Known{set, *stamp});
    else
        files_.erase(file);
}

StateSet readStateFile(std::string_view name, StateFileRecord* record) {
    std::string path = getFilePathFor(FolderKind::state, std::string(name));
    // Stamped before the read: a change that comes between shows at the next save.
    auto stamp = record ? StateFileRecord::stampOf(path) : std::nullopt;
    // Without a record no stamp is taken, so the cache is neither asked nor filled and the file is
    // read.
    if (stamp) {
        if (auto known = recentStateFiles().find(path, *stamp)) {
            record->remember(std::string(name), *known, stamp);
            return std::move(*known);
        }
    }
    auto bytes = readFileIfPresent(path);
    if (!bytes) {
        consoleLine("State file " + std::string(name) + " does not already exist.");
        // A missing file is an empty set, not a failure. Nothing is remembered for it, so the next
        // save goes on to compare and write.
        return {};
    }
    auto map = readAsMaybeFromFile<StateMap>(*bytes);
    // Raised before anything is remembered, so a malformed file never enters the record or the
    // cache.
    if (!map) throw UserError("state file " + std::string(name) + " does not hold one map");
    StateSet set(std::move(*map));
    if (record) record->remember(std::string(name), set, stamp);
    if (stamp) recentStateFiles().keep(path, set, *stamp);
    return set;
}

void keepStateFile(const std::string& name, const StateSet& set, StateFileRecord* record) {
    std::string path = getFilePathFor(FolderKind::state, name);
    // The cheap way out: an unchanged set in an untouched file is neither printed nor read back.
    if (record && record->holds(name, set, StateFileRecord::stampOf(path))) return;
    writeStateText(name, set.printedText());
    if (!record) return;
    // Taken again after the write, since writing changes the file's size or time; the stamp from
    // the check above would no longer match.
    auto stamp = StateFileRecord::stampOf(path);
    record->remember(name, set, stamp);
    if (stamp) recentStateFiles().keep(path, set, *stamp);
}

void writeStateFile(std::string_view name, const StateMap& entries) {
    writeStateText(name, printed(entries));
}

void writeStateText(std::string_view name, const std::string& text) {
    std::string path = getFilePathFor(FolderKind::state, std::string(name));
    // Leaving an identical file alone also keeps its change time, so stamps that other requests
    // remember stay valid.
    if (holdsBytes(path, text)) return;
    writeFileAtomically(path, getDirectoryFor(FolderKind::state), text);
}

std::string sessionStateFileName(std::string_view sessionId) {
    return "session-" + std::string(sessionId) + ".state";
}

std::string characterStateFileName(std::string_view character) {
    return "char-" + std::string(character) + ".state";
}

std::string ascensionStateFileName(std::string_view character, std::string_view ascension) {
    return "ascension-" + std::string(character) + "-" + std::string(ascension) + ".state";
}

// Character "Ann", ascension "12" and day "3" give "day-Ann-12-3.state"; the parts are joined as
// the text given.
std::string dayStateFileName(std::string_view character, std::string_view ascension, std::string_view day) {
    return "day-" + std::string(character) + "-" + std::string(ascension) + "-" + std::string(day) + ".state";
}

// Takes numbers and prints them, unlike the names above: "Ann", 100 and 5 give
// "daymap-Ann-100-5.state".
std::string dayMapFileName(std::string_view character, const BigInt& turnsBeforeRun, const BigInt& rollover) {
    return "daymap-" + std::string(character) + "-" + printed(turnsBeforeRun) + "-" + printed(rollover) +
           ".state";
}

}  // namespace qg
