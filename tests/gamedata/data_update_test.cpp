/*
 * Runs whole updates of the cache folder against fake downloads and a clock the tests set. An
 * update is decided from two records in the folder, last_update and last_attempt, then writes the
 * attempt, downloads and rewrites the cache files step by step, and finally records success or
 * "failed". The fixture shares the folder, the downloads, the settings and the time among its
 * helpers, so a test can call update repeatedly and move the clock between calls. Console lines,
 * file contents and addresses asked show which path was taken.
 */
#include "gamedata/data_update.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/literal.h"
#include "base/version.h"
#include "fake_downloads.h"
#include "stand_in_cache.h"
#include "support/stand_in_data_files.h"

namespace qg {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using test::cacheNames;
using test::standInCache;

const UtcTime start = std::chrono::sys_days{std::chrono::year{2024} / 6 / 5} + 14h + 3min;

// A record pairs a program version with a time. The version counts: a success one minute old under
// quillgate/2.20 does not hold back an update by this version.
std::string record(UtcTime time, std::string_view agent = programUserAgent) {
    return printed(std::pair{std::string(agent), time});
}

// A record of this version dated by the printed time, in any year.
std::string recordAt(std::string_view printedTime) {
    // The pair is put together as text, so the time need not pass through UtcTime, and years far
    // from the present can be tested.
    return "(" + printed(std::string(programUserAgent)) + "," + std::string(printedTime) + ")";
}

class DataUpdate : public testing::Test {
  protected:
    DataUpdate() {
        // Only mirror addresses get answers. The source addresses stay unknown, so a file that
        // fails at the mirror fails altogether unless a test adds its source.
        for (const test::StandInDataFile& file : test::standInDataFiles())
            downloads.answer(test::mirror + std::string(file.name), std::string(file.text));
        settings.folder = folder.path();
        settings.download = downloads.downloader();
    }

    Lines update() {
        // The clock reads the member at the time of the call, so assigning to now before update is
        // enough to move time.
        return test::consoleLinesOf([&] { updateDataFiles(settings, [&] { return now; }); });
    }
    std::string file(const std::string& name) const { return test::readFileBytes(folder / name); }
    void write(const std::string& name, const std::string& text) const {
        test::writeFileBytes(folder / name, text);
    }
    void writeOldCache() const {
        for (const std::string& name : cacheNames) write(name, "old " + name);
    }
    std::size_t filesInFolder() const {
        return std::distance(std::filesystem::directory_iterator(folder.path()),
                             std::filesystem::directory_iterator());
    }

    test::ScratchFolder folder;
    test::DataAddresses addresses;
    // The downloader in settings refers to this object, so it is declared before settings and
    // outlives it.
    test::FakeDownloads downloads;
    DataFileSettings settings;
    UtcTime now = start;
};

TEST_F(DataUpdate, FirstStartDownloadsEverythingAndRecordsIt) {
    std::optional<std::string> attemptAtFirstDownload;
    Downloader fake = settings.download;
    settings.download = [&](const Uri& uri) {
        // Reading the file from inside the first download proves that the attempt is recorded
        // before the network is used, so a start that breaks off midway still leaves its mark.
        if (!attemptAtFirstDownload) attemptAtFirstDownload = file("last_attempt");
        return fake(uri);
    };
    EXPECT_EQ(update(), (Lines{"Downloading data files...", "Data files updated."}));
    EXPECT_EQ(attemptAtFirstDownload, record(start));
    EXPECT_EQ(file("last_update"), record(start));
    EXPECT_EQ(file("last_attempt"), record(start));
    for (const auto& [name, text] : standInCache) EXPECT_EQ(file(name), text) << name;
    // Six cache files and the two records make eight.
    EXPECT_EQ(filesInFolder(), 8u) << "no temporary file is left";
}

// A success by this version counts for less than 86400 seconds, and an attempt by this version for
// less than 7200. A success 25 hours old with an attempt 3 hours old therefore updates, but an
// attempt 1 hour old holds back even an update due after a version change. Times in the future
// count as recent. A readable success gives the "Updating" line with its age. An unreadable one,
// such as "failed" or a record followed by a line break, gives "Downloading".
TEST_F(DataUpdate, DecidesFromTheTwoRecords) {
    const std::string updated = "Data files updated.";
    // The far years guard the age calculation against overflow. From 1600 to the start time is
    // 13393692180 seconds, more than the roughly 9223372036 seconds that fit in a signed 64-bit
    // count of nanoseconds.
    struct Case {
        std::optional<std::string> lastUpdate, lastAttempt;
        Lines console;
    } cases[] = {
        {record(start - 23h), std::nullopt, {}},
        {record(start - 86400s), std::nullopt, {"Updating data files... [86400s old]", updated}},
        {record(start - 90061500ms), record(start - 3h), {"Updating data files... [90061.5s old]", updated}},
        {record(start - 1min, "quillgate/2.20"), std::nullopt, {"Updating data files... [60s old]", updated}},
        {record(start - 1min, "quillgate/2.20"), record(start - 1h), {}},
        {"failed", record(start - 1h), {}},
        {"failed", record(start - 7200s), {"Downloading data files...", updated}},
        {"failed", record(start - 1min, "quillgate/2.20"), {"Downloading data files...", updated}},
        {"failed", "failed", {"Downloading data files...", updated}},
        {record(start + 24h * 3650), std::nullopt, {}},
        {std::nullopt, record(start + 24h * 3650), {}},
        {recordAt("2300-01-01 00:00:00 UTC"), std::nullopt, {}},
        {recordAt("9999-12-31 23:59:59.999999999999 UTC"), std::nullopt, {}},
        {"failed", recordAt("9999-12-31 23:59:59 UTC"), {}},
        {recordAt("1600-01-01 00:00:00 UTC"),
         std::nullopt,
         {"Updating data files... [13393692180s old]", updated}},
        {recordAt("0000-01-01 00:00:00.5 UTC"),
         std::nullopt,
         {"Updating data files... [63884815379.5s old]", updated}},
        {record(start - 25h) + "\r\n", std::nullopt, {"Downloading data files...", updated}},
    };
    for (const Case& c : cases) {
        // Each case needs its own folder, because an update leaves records that would decide the
        // next case.
        test::ScratchFolder caseFolder;
        settings.folder = caseFolder.path();
        if (c.lastUpdate) test::writeFileBytes(caseFolder / "last_update", *c.lastUpdate);
        if (c.lastAttempt) test::writeFileBytes(caseFolder / "last_attempt", *c.lastAttempt);
        EXPECT_EQ(update(), c.console)
            << c.lastUpdate.value_or("none") << " / " << c.lastAttempt.value_or("none");
    }
}

TEST_F(DataUpdate, DoesNotReadTheAttemptWhileTheUpdateCounts) {
    write("last_update", record(start - 23h));
    std::filesystem::create_directory(folder / "last_attempt");  // reading it would fail
    EXPECT_EQ(update(), Lines{});
    EXPECT_TRUE(downloads.asked().empty());
}

// Both limits are tested on each side: 86399 seconds do nothing and 86400 update, then 7199 do
// nothing and 7200 try again.
TEST_F(DataUpdate, UpdatesADayAfterSuccessAndTwoHoursAfterAFailedStart) {
    update();
    now = start + 86399s;
    EXPECT_EQ(update(), Lines{});
    now = start + 86400s;
    downloads.unreachable(test::mirror + "faxbot.xml");
    EXPECT_EQ(update(), (Lines{"Updating data files... [86400s old]",
                               "load_data_file exception: no connection to " + test::mirror + "faxbot.xml",
                               "Failed to update data files: no connection to " + test::faxbotList}));
    EXPECT_EQ(file("last_update"), "failed");
    EXPECT_EQ(file("last_attempt"), record(now));
    UtcTime failedStart = now;
    now = failedStart + 7199s;
    EXPECT_EQ(update(), Lines{});
    now = failedStart + 7200s;
    // The faxbot list is still unreachable, so this update fails too, and only its first line
    // matters. It says "Downloading" because last_update now holds "failed" and has no age to
    // show.
    EXPECT_EQ(update().front(), "Downloading data files...");
}

// The broken script supplies choice-spoilers. The three files written before that step keep their
// new text, and from there on the old text stays, so a failure does not roll back finished steps.
TEST_F(DataUpdate, AFailedStepKeepsItsOwnAndTheLaterFiles) {
    const std::string script = "68727.user.js";
    struct Case {
        const char* name;
        std::function<void()> breakScript;
        std::string failure;
    } cases[] = {
        {"unreachable", [&] { downloads.unreachable(test::mirror + script); },
         "no connection to " + test::choiceSpoilersScript},
        {"error pages",
         [&] {
             // Answers carry over from case to case. The first case removed the mirror's answer,
             // and this one puts error pages at both addresses.
             downloads.answer(test::mirror + script, "<html>Internal Server Error</html>", 500);
             downloads.answer(test::choiceSpoilersScript, "<html>Internal Server Error</html>", 500);
         },
         "status 500 from " + test::choiceSpoilersScript},
    };
    for (const Case& c : cases) {
        test::ScratchFolder caseFolder;
        settings.folder = caseFolder.path();
        for (const std::string& name : cacheNames) test::writeFileBytes(caseFolder / name, "old " + name);
        c.breakScript();
        Lines console = update();
        EXPECT_EQ(console.back(), "Failed to update data files: " + c.failure) << c.name;
        for (const std::string& name : cacheNames) {
            bool rewritten = name == "items" || name == "recipes" || name == "semirares";
            EXPECT_EQ(test::readFileBytes(caseFolder / name),
                      rewritten ? standInCache.at(name) : "old " + name)
                << c.name << ": " << name;
        }
        EXPECT_EQ(test::readFileBytes(caseFolder / "last_update"), "failed");
    }
}

// A file that downloads but does not pass the check of its content is treated differently from a
// failed download. Its old cache file stays, the later steps go on, and last_update records a
// success, so the next try waits a day instead of two hours.
TEST_F(DataUpdate, FailedChecksKeepTheirFilesAndTheUpdateSucceeds) {
    writeOldCache();
    downloads.answer(test::mirror + "itemdescs.txt", "header\n1\td\tt\tbasic stick\n");
    downloads.answer(test::mirror + "KoLmafia.java", "{ \"Some Other Place\", SEMIRARE },\n");
    const std::string separator = "  ---   ";
    EXPECT_EQ(update(), (Lines{"Downloading data files...", separator, "Error parsing item names!", separator,
                               "  1 items, data:", R"(      [[("name","basic stick"),("id","1")]])",
                               separator, "Error parsing item names!", separator, "Error parsing semirares!",
                               "Data files updated."}));
    EXPECT_EQ(file("items"), "old items");
    EXPECT_EQ(file("semirares"), "old semirares");
    EXPECT_EQ(file("recipes"), standInCache.at("recipes"));
    EXPECT_EQ(file("last_update"), record(start));
}

TEST_F(DataUpdate, FallsBackToEverySourceWhenTheMirrorIsDown) {
    test::FakeDownloads sourceOnly;
    for (const test::StandInDataFile& file : test::standInDataFiles()) {
        std::string name(file.name);
        // Four files have addresses of their own. The others are found by name in the common
        // source folder.
        std::string source = name == "KoLmafia.java"   ? test::kolmafiaJava
                             : name == "68727.user.js" ? test::choiceSpoilersScript
                             : name == "67792.user.js" ? test::pulverizeGroupsScript
                             : name == "faxbot.xml"    ? test::faxbotList
                                                       : test::kolmafiaFolder + name;
        sourceOnly.answer(source, std::string(file.text));
    }
    settings.download = sourceOnly.downloader();
    Lines console = update();
    // The opening and closing lines surround one mirror failure for each of the eight data files.
    EXPECT_EQ(console.size(), 2u + 8u);
    EXPECT_EQ(console[1], "load_data_file exception: no connection to " + test::mirror + "itemdescs.txt");
    EXPECT_EQ(console.back(), "Data files updated.");
    for (const auto& [name, text] : standInCache) EXPECT_EQ(file(name), text) << name;
}

// Unsetting both addresses leaves the first file with nowhere to go. The update ends there, before
// any download, and is recorded as failed like any other failed step.
TEST_F(DataUpdate, UnsetAddressesFailTheUpdateNamingTheSetting) {
    writeOldCache();
    test::ScopedEnvironment noMirror("QUILLGATE_DATA_MIRROR", std::nullopt);
    test::ScopedEnvironment noFolder("QUILLGATE_DATA_KOLMAFIA_FOLDER", std::nullopt);
    EXPECT_EQ(update(),
              (Lines{"Downloading data files...",
                     "load_data_file exception: the address setting QUILLGATE_DATA_MIRROR is not set",
                     "Failed to update data files: the address setting QUILLGATE_DATA_KOLMAFIA_FOLDER "
                     "is not set"}));
    EXPECT_TRUE(downloads.asked().empty());
    EXPECT_EQ(file("items"), "old items");
    EXPECT_EQ(file("last_update"), "failed");
}

// A missing folder is not reported as a failed update on the console. The exception reaches the
// caller, and it does so before any download.
TEST_F(DataUpdate, AMissingCacheFolderFailsTheCallAndIsNotCreated) {
    settings.folder = folder / "cache/data";
    EXPECT_ANY_THROW(update());
    EXPECT_FALSE(std::filesystem::exists(folder / "cache"));
    EXPECT_TRUE(downloads.asked().empty());
}

// One call must do the update while the other returns without waiting for it. If both updated, or
// if the second waited for the first to finish, the count would never reach 1 during a download
// and the test would hang.
TEST_F(DataUpdate, SimultaneousCallsStartOneUpdate) {
    std::mutex mutex;
    std::condition_variable changed;
    int finishedCalls = 0;
    Downloader fake = settings.download;
    // The update waits until the other call has decided and returned.
    settings.download = [&](const Uri& uri) {
        std::unique_lock lock(mutex);
        // The count stays at 1 for all eight downloads, since the updating call adds its own only
        // after it returns.
        changed.wait(lock, [&] { return finishedCalls == 1; });
        return fake(uri);
    };
    auto call = [&] {
        updateDataFiles(settings, [&] { return now; });
        std::lock_guard lock(mutex);
        ++finishedCalls;
        changed.notify_all();
    };
    // The output is captured once around both threads. GoogleTest allows a single capture of
    // standard output at a time, so the threads cannot use the fixture's update.
    testing::internal::CaptureStdout();
    std::thread first(call), second(call);
    first.join();
    second.join();
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "Downloading data files...\nData files updated.\n");
    EXPECT_EQ(downloads.asked().size(), 8u);
}

// The fraction is printed without trailing zeros, so 90061500 milliseconds give 90061.5s and whole
// seconds have no point. One nanosecond still appears in full, and a time in the future gives a
// negative age.
TEST(PrintAge, ShowsSecondsWithTheirFraction) {
    EXPECT_EQ(printAge(start, start + 90061500ms), "90061.5s");
    EXPECT_EQ(printAge(start, start + 86400s), "86400s");
    EXPECT_EQ(printAge(start, start + 1ns), "0.000000001s");
    EXPECT_EQ(printAge(start, start - 1500ms), "-1.5s");
}

}  // namespace
}  // namespace qg
