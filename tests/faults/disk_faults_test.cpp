// A disk that fills up, and a folder that turns read-only, under a running
// program: the player's page says what went wrong, the program keeps running,
// and once the disk is writable again the next page is served and saved, with
// every file still readable.
#include <signal.h>

#include <cstdio>
#include <filesystem>

#include "faults/fault_fixture.h"
#include "faults/folder_checks.h"
#include "faults/own_mounts.h"

namespace qg::test {
namespace {

namespace fs = std::filesystem;

class DiskFaults : public FaultTest {
  protected:
    void SetUp() override {
        if (auto why = enterOwnMountNamespace()) GTEST_SKIP() << "no mounts of our own here: " << *why;
    }

    // Logs in and plays a page; the count it shows.
    long play() {
        EXPECT_EQ(logInAsBob().status, 302) << console();
        std::optional<long> count = shownCount(visit("/town.php"));
        EXPECT_TRUE(count) << console();
        return count.value_or(0);
    }

    // After the fault: the next page is served and counted, and once the
    // program has stopped every file reads.
    void expectServedAndSound(const std::string& dataFolder, long before) {
        std::optional<long> count = shownCount(visit("/town.php"));
        ASSERT_TRUE(count) << console();
        EXPECT_GT(*count, before);
        program->sendSignal(SIGTERM);
        ASSERT_EQ(program->waitForExit(), 130) << console();
        EXPECT_EQ(unreadableStateFiles(dataFolder), std::vector<std::string>{});
        EXPECT_EQ(damagedDatabases(dataFolder), std::vector<std::string>{});
        LogLines lines = logLines(readFileBytes(dataFolder + "/logs/detailed/Bob-12-detailed.txt"));
        EXPECT_FALSE(lines.ended.empty());
    }

    std::optional<Mount> mount;
};

TEST_F(DiskFaults, AFullDiskIsAClearFailureAndServingGoesOnOnceThereIsRoom) {
    // The whole working folder on a small disk of its own: state, logs and text logs.
    const std::string disk = folder / "disk";
    fs::create_directory(disk);
    if (auto why = Mount::tmpfs(disk, 4 * 1024 * 1024, mount)) GTEST_SKIP() << *why;
    for (const char* part : {"scripts", "cache"})
        fs::copy(folder / part, disk + "/" + part, fs::copy_options::recursive);
    auto settings = baseSettings();
    settings["QUILLGATE_DIRECTORY"] = disk;
    program = std::make_unique<RunningProgram>(disk, settings);
    ASSERT_TRUE(program->waitForConsole("stand-in browser: ")) << console();
    long before = play();

    // The filler takes every byte left. A commit of the program's may still
    // free its journal's room after that, and a page may then find room, so the
    // disk is topped up again before each try, a few tries at most.
    const std::string filler = disk + "/filler";
    auto fillTheDisk = [&] {
        std::FILE* file = std::fopen(filler.c_str(), "ab");
        ASSERT_TRUE(file);
        std::setvbuf(file, nullptr, _IONBF, 0);
        for (std::size_t size : {65536, 4096, 1}) {
            std::string block(size, 'f');
            while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
            }
            std::clearerr(file);
        }
        std::fclose(file);
    };
    BrowserAnswer answer;
    for (int attempt = 0; attempt < 5; ++attempt) {
        fillTheDisk();
        answer = visit("/town.php");
        if (!shownCount(answer)) break;
    }
    expectSaysWhatWentWrong(answer, "No space left on device");
    EXPECT_FALSE(program->waitForExit(0ms)) << console();

    fs::remove(filler);
    expectServedAndSound(disk, before);
}

TEST_F(DiskFaults, AReadOnlyFolderIsAClearFailureAndServingGoesOnOnceItIsWritable) {
    startProxy();
    long before = play();

    if (auto why = Mount::readOnly(folder.path(), mount)) GTEST_SKIP() << *why;
    expectSaysWhatWentWrong(visit("/town.php"), "Read-only file system");
    EXPECT_FALSE(program->waitForExit(0ms)) << console();

    mount.reset();
    expectServedAndSound(folder.path(), before);
}

}  // namespace
}  // namespace qg::test
