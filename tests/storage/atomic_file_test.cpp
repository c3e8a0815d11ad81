/*
 * Drives writeFileAtomically and readFileIfPresent against real folders and judges them by the
 * bytes, folder listings and console text they leave. The write takes a target, a folder for its
 * temporary file and a text. Giving both the same folder lets the rename succeed, while another
 * file system or a directory in the target's place makes it fail and leads to the in-place
 * fallback. Console capture has to start before the call under test and be read after it.
 */
#include "storage/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/failure.h"
#include "platform/scratch_folder.h"

namespace qg {
namespace {

using test::readFileBytes;
using test::ScratchFolder;

// Gives bare names without the folder. Directory iteration has no fixed order, so the sort is what
// lets callers compare with a fixed list.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomically, WritesTheTextAndOneCarriageReturnLineFeed) {
    ScratchFolder scratch;
    struct Case {
        std::string text;
        std::string bytes;
    };
    // The ending is added even to a text that already has one, and a lone \n stays as it is. The
    // last case passes its lengths, 3 and 5, because a string built from the bare literal would
    // end at the leading zero byte.
    const Case cases[] = {
        {"abc", "abc\r\n"},
        {"", "\r\n"},
        {"a\nb\r\n", "a\nb\r\n\r\n"},
        {std::string("\0\xff\xe9", 3), std::string("\0\xff\xe9\r\n", 5)},
    };
    for (const Case& c : cases) {
        writeFileAtomically(scratch / "target", scratch.path(), c.text);
        EXPECT_EQ(readFileBytes(scratch / "target"), c.bytes);
    }
    // All four writes shared one target, so the later ones replaced an existing file, and none
    // left a temporary file.
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"target"});
}

TEST(WriteFileAtomically, CountsUpPastATemporaryNameInUse) {
    ScratchFolder scratch;
    // The process id makes this the name the write tries first, so the write has to move on to
    // another.
    const std::string taken = scratch / ("temp-file" + std::to_string(::getpid()) + ".tmp");
    test::writeFileBytes(taken, "someone else's");
    test::writeFileBytes(scratch / "target", "old");
    testing::internal::CaptureStdout();
    writeFileAtomically(scratch / "target", scratch.path(), "new");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(readFileBytes(scratch / "target"), "new\r\n");
    EXPECT_EQ(readFileBytes(taken), "someone else's");
    // The two are the foreign file and the target; a leftover temporary file would make three.
    EXPECT_EQ(namesIn(scratch.path()).size(), 2u);
}

TEST(WriteFileAtomically, PassesOnAMissingFolderAndPrintsNothing) {
    ScratchFolder scratch;
    testing::internal::CaptureStdout();
    EXPECT_ANY_THROW(writeFileAtomically(scratch / "target", scratch / "missing", "abc"));
    // The fallback announces itself on the console, so silence shows that it was not tried.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists(scratch / "target"));
}

TEST(WriteFileAtomically, FallsBackToWritingInPlaceWhenTheRenameFails) {
    // A rename cannot cross file systems, while writing the target in place can.
    ScratchFolder scratch;
    struct stat here {
    }, shm{};
    // Equal device numbers mean one file system, where the rename would succeed and the fallback
    // would never run.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(scratch.path().c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    ScratchFolder elsewhere("/dev/shm");
    test::writeFileBytes(scratch / "target", "old");

    testing::internal::CaptureStdout();
    writeFileAtomically(scratch / "target", elsewhere.path(), "abc");
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_EQ(console, "windows file write error: cannot rename " + elsewhere.path() + "/temp-file" +
                           std::to_string(::getpid()) + ".tmp to " + scratch / "target" +
                           ": Invalid cross-device link\n"
                           "  perfoming an unsafe non-atomic write instead\n");
    EXPECT_EQ(readFileBytes(scratch / "target"), "abc\r\n");
    EXPECT_TRUE(namesIn(elsewhere.path()).empty());
}

TEST(WriteFileAtomically, PassesOnAFailedFallbackAndLeavesNoTemporaryFile) {
    ScratchFolder scratch;
    // A directory here defeats both the rename and the in-place write, so the Failure is the
    // fallback's own.
    std::filesystem::create_directory(scratch / "target");
    testing::internal::CaptureStdout();
    EXPECT_THROW(writeFileAtomically(scratch / "target", scratch.path(), "abc"), Failure);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(console.starts_with("windows file write error: cannot rename ")) << console;
    EXPECT_TRUE(console.ends_with(": Is a directory\n  perfoming an unsafe non-atomic write instead\n"))
        << console;
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"target"});
    EXPECT_TRUE(std::filesystem::is_empty(scratch / "target"));
}

TEST(ReadFileIfPresent, ReadsAWholeFileOrNothingWhenThereIsNone) {
    ScratchFolder scratch;
    EXPECT_EQ(readFileIfPresent(scratch / "last_update"), std::nullopt);
    EXPECT_EQ(readFileIfPresent(scratch / "missing/last_update"), std::nullopt);
    // The zero byte at index 5 would cut a read that treats the content as a C string down to 5
    // bytes.
    std::string big(100000, 'x');
    big[5] = '\0';
    test::writeFileBytes(scratch / "last_update", big);
    EXPECT_EQ(readFileIfPresent(scratch / "last_update"), big);
    // Only absence gives nullopt; a path that exists but is a folder is a Failure.
    EXPECT_THROW(readFileIfPresent(scratch.path()), Failure);
}

}  // namespace
}  // namespace qg
