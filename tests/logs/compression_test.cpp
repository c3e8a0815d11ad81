/*
 * Runs compressOldDetailedLogs over logs written into a scratch data folder, then checks the exact
 * console text, the names left in the folder and the bytes of the files. The fixture's run
 * captures the console, lines builds the text expected for one log that goes well, and folder
 * shows what remains. Copies are read back through Bzip2Decompressor and, where the command is
 * installed, through bzip2 itself. Stdout capture is one per process, so each capture must be
 * ended before the next one starts.
 */
#include "logs/compression.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "logs/bzip2_stream.h"
#include "scratch_data_folder.h"

namespace qg {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// A default stop token has no stop state behind it, so a run with this pacing can never be
// interrupted.
const CompressionPacing noPauses{std::chrono::milliseconds(0), {}};

std::string decompressed(std::string_view bytes) {
    std::string out;
    Bzip2Decompressor decompressor([&](std::string_view piece) { out.append(piece); });
    decompressor.feed(bytes);
    decompressor.finish();
    return out;
}

// Text that compresses into many pieces and several blocks.
std::string bigLog() {
    // The fixed seed gives the same text on every call, so a failure can be repeated. A bzip2
    // block takes at most 900,000 bytes, so 2,500,000 bytes need at least three.
    std::mt19937 random(7);
    std::string text;
    while (text.size() < 2'500'000) {
        text += "[(\"page text\",\"" + std::to_string(random()) + "\\n" + std::to_string(random() % 1000) +
                "\")]\n";
    }
    return text;
}

// The output of a shell command, or nothing when it failed.
std::optional<std::string> commandOutput(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[65536];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // The exit status is known only after the pipe is closed, so output already read is thrown
    // away when the command turns out to have failed.
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

bool haveBzip2Command() { return std::system("bzip2 --help >/dev/null 2>&1") == 0; }

class Compression : public testing::ScratchDataFolder {
  protected:
    std::string run(const std::string& character, int ascension, const CompressionPacing& pacing = noPauses) {
        CaptureStdout();
        compressOldDetailedLogs(character, ascension, pacing);
        return GetCapturedStdout();
    }
    std::string lines(const std::string& name) {
        // The three lines come in this order because the log may be removed only after its copy
        // has been checked.
        std::string path = detailedPath(name);
        return "compressing " + path + "\ncompressed " + path + "\ncompression ok, removing file " + path +
               "\n";
    }
    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(detailedFolder())) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives names in no fixed order; sorting lets the tests compare
        // against a plain list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// With 3 as the current ascension, logs 1 and 2 are replaced, while log 3 and the other
// character's log stay as they are.
TEST_F(Compression, TheLogsOfEarlierAscensionsAreReplacedByCheckedCopies) {
    const std::string first = bigLog();
    writeDetailed("Bob-1-detailed.txt", first);
    writeDetailed("Bob-2-detailed.txt", "one entry\n");
    writeDetailed("Bob-3-detailed.txt", "current\n");
    writeDetailed("Al-1-detailed.txt", "someone else\n");

    EXPECT_EQ(run("Bob", 3), lines("Bob-1-detailed.txt") + lines("Bob-2-detailed.txt"));
    EXPECT_EQ(folder(), (std::vector<std::string>{"Al-1-detailed.txt", "Bob-1-detailed.txt.bz2",
                                                  "Bob-2-detailed.txt.bz2", "Bob-3-detailed.txt"}));
    EXPECT_EQ(decompressed(readBytes(detailedPath("Bob-1-detailed.txt.bz2"))), first);
    EXPECT_EQ(decompressed(readBytes(detailedPath("Bob-2-detailed.txt.bz2"))), "one entry\n");
    EXPECT_EQ(readBytes(detailedPath("Bob-3-detailed.txt")), "current\n");

    // The skip leaves the test at once, so it stands after the checks that need no outside
    // command.
    if (!haveBzip2Command()) GTEST_SKIP() << "no bzip2 command to check the copies with";
    std::string copy = detailedPath("Bob-1-detailed.txt.bz2");
    // "bzip2 -t" prints nothing for a good file; the optional then holds an empty string, which
    // still counts as true.
    EXPECT_TRUE(commandOutput("bzip2 -t '" + copy + "' 2>&1"));
    EXPECT_EQ(commandOutput("bzip2 -dc '" + copy + "'"), first);
}

TEST_F(Compression, NothingHappensWithoutAnEarlierAscension) {
    // These runs come before the first writeDetailed, which makes the folder, so they also show
    // that a run with nothing to do does not create it.
    for (int ascension : {1, 0, -1}) {
        EXPECT_EQ(run("Bob", ascension), "") << ascension;
        EXPECT_FALSE(std::filesystem::exists(detailedFolder())) << ascension;
    }
    writeDetailed("Bob-1-detailed.txt", "x\n");
    // Log 1 belongs to the current ascension here, so it is not an earlier one and stays.
    EXPECT_EQ(run("Bob", 1), "");
    EXPECT_EQ(folder(), std::vector<std::string>{"Bob-1-detailed.txt"});
}

TEST_F(Compression, OnlyLogsThatExistAreTouched) {
    writeDetailed("Bob-2-detailed.txt", "x\n");
    writeDetailed("Bob-02-detailed.txt", "not the log of ascension 2\n");
    std::filesystem::create_directories(detailedFolder() / "Bob-1-detailed.txt");  // a folder is no log
    // Ascensions 1 to 4 are the earlier ones: 1 is a folder, 3 and 4 are missing, and these are
    // passed over without a word.
    EXPECT_EQ(run("Bob", 5), lines("Bob-2-detailed.txt"));
    EXPECT_TRUE(exists("Bob-02-detailed.txt"));
}

TEST_F(Compression, AnExistingCopyIsReportedAndItsLogKept) {
    writeDetailed("Bob-1-detailed.txt", "x\n");
    writeDetailed("Bob-1-detailed.txt.bz2", "someone's copy");
    writeDetailed("Bob-2-detailed.txt", "y\n");
    // An existing copy costs only its own log: the run reports it, leaves both files alone and
    // goes on to ascension 2.
    EXPECT_EQ(run("Bob", 3), "Error: \"" + detailedPath("Bob-1-detailed.txt.bz2") + "\" already exists.\n" +
                                 lines("Bob-2-detailed.txt"));
    EXPECT_EQ(readBytes(detailedPath("Bob-1-detailed.txt")), "x\n");
    EXPECT_EQ(readBytes(detailedPath("Bob-1-detailed.txt.bz2")), "someone's copy");
}

TEST_F(Compression, AnEmptyLogBecomesAValidEmptyStream) {
    writeDetailed("Bob-1-detailed.txt", "");
    EXPECT_EQ(run("Bob", 2), lines("Bob-1-detailed.txt"));
    EXPECT_EQ(decompressed(readBytes(detailedPath("Bob-1-detailed.txt.bz2"))), "");
}

TEST_F(Compression, ALeftoverTemporaryCopyIsReplaced) {
    writeDetailed("Bob-1-detailed.txt", "x\n");
    // The leftover has the name the run uses for its own temporary copy, so it must be overwritten
    // and must be gone at the end.
    writeDetailed("Bob-1-detailed.txt.bz2.tmp", "half a copy from a run that was killed");
    EXPECT_EQ(run("Bob", 2), lines("Bob-1-detailed.txt"));
    EXPECT_EQ(folder(), std::vector<std::string>{"Bob-1-detailed.txt.bz2"});
}

TEST_F(Compression, AFailureEndsTheRunAndLeavesTheLogs) {
    writeDetailed("Bob-1-detailed.txt", "x\n");
    writeDetailed("Bob-2-detailed.txt", "y\n");
    // The temporary copy cannot be created where a folder of its name stands.
    std::filesystem::create_directories(detailedFolder() / "Bob-1-detailed.txt.bz2.tmp" / "in the way");
    std::string console = run("Bob", 3);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning and leaves the reason after "compression error: " open.
    EXPECT_EQ(console.rfind("compressing " + detailedPath("Bob-1-detailed.txt") + "\ncompression error: ", 0),
              0u)
        << console;
    // Unlike an existing copy, a failure ends the whole run: the second log is not even begun.
    EXPECT_EQ(console.find("Bob-2"), std::string::npos);
    EXPECT_EQ(readBytes(detailedPath("Bob-1-detailed.txt")), "x\n");
    EXPECT_EQ(readBytes(detailedPath("Bob-2-detailed.txt")), "y\n");
    EXPECT_FALSE(exists("Bob-1-detailed.txt.bz2"));
}

TEST_F(Compression, AnInterruptionEndsTheRunWithoutHarm) {
    writeDetailed("Bob-1-detailed.txt", bigLog());
    std::stop_source interruption;
    // The stop is requested before the run starts, so the outcome does not depend on timing: the
    // first line is printed, then the run ends with neither a copy nor a temporary file left.
    interruption.request_stop();
    EXPECT_EQ(run("Bob", 2, {std::chrono::milliseconds(0), interruption.get_token()}),
              "compressing " + detailedPath("Bob-1-detailed.txt") + "\n");
    EXPECT_EQ(folder(), std::vector<std::string>{"Bob-1-detailed.txt"});
}

TEST_F(Compression, TwoRunsForOneCharacterDoNotMeet) {
    writeDetailed("Bob-1-detailed.txt", bigLog());
    writeDetailed("Bob-2-detailed.txt", bigLog());
    CaptureStdout();
    // Both runs want the same two logs. Each log's lines must appear once and unmixed, so one run
    // has to do the work while the other waits and then finds nothing to compress.
    std::thread other([] { compressOldDetailedLogs("Bob", 3, noPauses); });
    compressOldDetailedLogs("Bob", 3, noPauses);
    // The join comes before the capture is read, or the other run's output could be missed.
    other.join();
    std::string console = GetCapturedStdout();
    EXPECT_EQ(console, lines("Bob-1-detailed.txt") + lines("Bob-2-detailed.txt"));
    EXPECT_EQ(folder(), (std::vector<std::string>{"Bob-1-detailed.txt.bz2", "Bob-2-detailed.txt.bz2"}));
}

}  // namespace
}  // namespace qg
