#include "gamedata/data_update.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/big_int.h"
#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"
#include "base/version.h"
#include "gamedata/cache_file.h"
#include "gamedata/choice_spoilers.h"
#include "gamedata/faxbot_monsters.h"
#include "gamedata/item_data.h"
#include "gamedata/pulverize_groups.h"
#include "gamedata/recipes.h"
#include "gamedata/semirares.h"
#include "storage/atomic_file.h"

namespace qg {
namespace {

// Who wrote the record, and when the deciding call began; a record read back
// may be dated in any year that its printed form holds.
using UpdateRecord = std::pair<std::string, WideUtcTime>;

constexpr std::chrono::seconds updateLimit{24 * 60 * 60};
constexpr std::chrono::seconds attemptLimit{120 * 60};

// Each step downloads, parses and writes its own cache file before the next begins.
constexpr std::array<void (*)(const DataFileSettings&), 6> refreshSteps{
    refreshItemData,       refreshRecipes,         refreshSemirares,
    refreshChoiceSpoilers, refreshPulverizeGroups, refreshFaxbotMonsterList,
};

// Nothing when the file is missing or does not hold a record (as "failed").
std::optional<UpdateRecord> readRecord(const DataFileSettings& settings, std::string_view name) {
    std::optional<std::string> text = readFileIfPresent(cacheFilePath(settings.folder, name));
    if (!text) return std::nullopt;
    return readAsMaybe<UpdateRecord>(*text);
}

void writeRecord(const DataFileSettings& settings, std::string_view name, UtcTime now) {
    replaceCacheFile(settings.folder, name, printed(UpdateRecord{std::string(programUserAgent), now}));
}

BigInt nanosecondsBetween(const WideUtcTime& from, const WideUtcTime& to) {
    return BigInt((to.second - from.second).count()) * 1'000'000'000 + (to.fraction - from.fraction).count();
}

// A record of this program version younger than the limit; a record dated in the future counts.
bool counts(const std::optional<UpdateRecord>& record, UtcTime now, std::chrono::seconds limit) {
    if (!record || record->first != programUserAgent) return false;
    return nanosecondsBetween(record->second, now) < BigInt(std::chrono::nanoseconds(limit).count());
}

std::mutex& decisionMutex() {
    static std::mutex mutex;
    return mutex;
}

// Decides and, when an update is due, announces it and marks the attempt.
bool startUpdateIfDue(const DataFileSettings& settings, UtcTime now) {
    std::lock_guard lock(decisionMutex());
    std::optional<UpdateRecord> lastUpdate = readRecord(settings, "last_update");
    if (counts(lastUpdate, now, updateLimit)) return false;
    if (counts(readRecord(settings, "last_attempt"), now, attemptLimit)) return false;
    consoleLine(lastUpdate ? "Updating data files... [" + printAge(lastUpdate->second, now) + " old]"
                           : "Downloading data files...");
    writeRecord(settings, "last_attempt", now);
    return true;
}

}  // namespace

// The failed update is recorded where it can be; a record that can't be written
// is reported, and the caller still sees a normal return.
static void recordFailure(const DataFileSettings& settings) {
    try {
        replaceCacheFile(settings.folder, "last_update", "failed");
    } catch (const std::exception& e) {
        consoleLine("Failed to record the failed update: " + failureText(e));
    }
}

void refreshAllDataFiles(const DataFileSettings& settings) {
    for (auto refresh : refreshSteps) refresh(settings);
}

void updateDataFiles(const DataFileSettings& settings, const Clock& clock) {
    UtcTime now = clock();
    if (!startUpdateIfDue(settings, now)) return;
    try {
        refreshAllDataFiles(settings);
        writeRecord(settings, "last_update", now);
        consoleLine("Data files updated.");
    } catch (const DownloadStopped&) {
        recordFailure(settings);
    } catch (const std::exception& e) {
        consoleLine("Failed to update data files: " + failureText(e));
        recordFailure(settings);
    }
}

std::string printAge(const WideUtcTime& from, const WideUtcTime& to) {
    BigInt nanoseconds = nanosecondsBetween(from, to);
    std::string sign = nanoseconds < 0 ? "-" : "";
    if (nanoseconds < 0) nanoseconds = -nanoseconds;
    std::string whole = BigInt(nanoseconds / 1'000'000'000).str();
    std::string fraction = BigInt(nanoseconds % 1'000'000'000 + 1'000'000'000).str().substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return sign + whole + (fraction.empty() ? "" : "." + fraction) + "s";
}

}  // namespace qg
