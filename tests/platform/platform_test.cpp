/*
 * Exercises the POSIX side of the platform functions on the real system, with real files, a child
 * process, resource limits and a signal. Tests that touch files work in a ScratchFolder of their
 * own, and variables are changed through ScopedEnvironment, since all tests in the process share
 * one environment. Where another process or thread has to answer, the test blocks on a pipe or a
 * future and needs no sleeping.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <future>
#include <thread>

#include "platform/scratch_folder.h"

namespace qg::platform {
namespace {

using test::ScopedEnvironment;
using test::ScratchFolder;

// Keeps the permission, set-ID and sticky bits and drops the file type, so a folder's 040700 gives
// 0700. When stat fails the test fails too, and the zeroed struct gives 0.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A missing path gives false without failing the test. stat follows links, so a link to a folder
// counts as one.
bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(EnvironmentVariable, MatchesTheWholeNameExactly) {
    ScopedEnvironment set("QG_TEST_SETTING", "a=b");
    ScopedEnvironment empty("QG_TEST_EMPTY", "");
    ScopedEnvironment unset("QG_TEST_UNSET", std::nullopt);
    EXPECT_EQ(environmentVariable("QG_TEST_SETTING"), "a=b");
    EXPECT_EQ(environmentVariable("QG_TEST_EMPTY"), "");
    EXPECT_EQ(environmentVariable("QG_TEST_UNSET"), std::nullopt);
    // A shortened name, another case and a name that runs on into the value must all miss. The
    // last would match if the text were merely compared with the start of the entry
    // "QG_TEST_SETTING=a=b".
    EXPECT_EQ(environmentVariable("QG_TEST_SETTIN"), std::nullopt);
    EXPECT_EQ(environmentVariable("qg_test_setting"), std::nullopt);
    EXPECT_EQ(environmentVariable("QG_TEST_SETTING=a"), std::nullopt);
}

TEST(DefaultDataFolder, LiesInTheXdgDataHomeAndOnlyItsOwnerMayEnter) {
    ScratchFolder scratch;
    // The final slash must not be doubled in the result. The folder "data" does not exist yet, so
    // both it and the one inside have to be made, each with mode 0700.
    ScopedEnvironment dataHome("XDG_DATA_HOME", scratch / "data/");
    const std::string folder = defaultDataFolder();
    EXPECT_EQ(folder, scratch / "data/quillgate");
    EXPECT_TRUE(isFolder(folder));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(scratch / "data"), 0700u);
}

TEST(DefaultDataFolder, FallsBackToTheHomeFolderWithoutAnAbsoluteXdgDataHome) {
    ScratchFolder scratch;
    ScopedEnvironment home("HOME", scratch.path());
    // Unset, empty and relative values all count as no setting. The first pass makes the folder
    // and the later two find it there.
    for (const std::optional<std::string>& dataHome :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/data")}) {
        ScopedEnvironment setting("XDG_DATA_HOME", dataHome);
        EXPECT_EQ(defaultDataFolder(), scratch / ".local/share/quillgate");
    }
    EXPECT_EQ(modeOf(scratch / ".local/share/quillgate"), 0700u);
}

TEST(CreateFolders, MakesMissingParentsAndLeavesExistingFoldersAlone) {
    ScratchFolder scratch;
    createFolders(scratch / "a/b/c/");
    EXPECT_TRUE(isFolder(scratch / "a/b/c"));
    // This file would be lost if the second call emptied or remade the folder.
    test::writeFileBytes(scratch / "a/b/c/kept", "x");
    createFolders(scratch / "a/b/c");
    EXPECT_EQ(test::readFileBytes(scratch / "a/b/c/kept"), "x");
}

TEST(CreateFolders, FailsWhereAFileStandsInTheWay) {
    ScratchFolder scratch;
    test::writeFileBytes(scratch / "file", "x");
    // First the file is the last part of the path, then it stands where a parent folder is needed.
    EXPECT_THROW(createFolders(scratch / "file"), std::system_error);
    EXPECT_THROW(createFolders(scratch / "file/sub"), std::system_error);
}

TEST(CreateNewFile, NeverOpensSomethingThatExists) {
    ScratchFolder scratch;
    {
        // The file is read back only after this block, because stdio may hold the bytes in its
        // buffer until the OwnedFile closes it.
        OwnedFile file = createNewFile(scratch / "new");
        ASSERT_TRUE(file);
        std::fputs("a\nb", file.get());
    }
    EXPECT_EQ(test::readFileBytes(scratch / "new"), "a\nb");
    // A name already taken, by a file or by a folder, gives an empty OwnedFile. A missing parent
    // is a different failure and throws.
    EXPECT_FALSE(createNewFile(scratch / "new"));
    EXPECT_EQ(test::readFileBytes(scratch / "new"), "a\nb");
    createFolders(scratch / "folder");
    EXPECT_FALSE(createNewFile(scratch / "folder"));
    EXPECT_THROW(createNewFile(scratch / "missing/new"), std::system_error);
}

TEST(ErrorText, GivesTheSystemsTextAndFailuresCarryIt) {
    EXPECT_EQ(errorText(ENOENT), "No such file or directory");
    EXPECT_EQ(errorText(-7), "Unknown error -7");
    ScratchFolder scratch;
    try {
        createNewFile(scratch / "missing/new");
        ADD_FAILURE() << "a file was made in a missing folder";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        // Only the end is compared: a system_error puts the code's message after the text it was
        // given.
        EXPECT_TRUE(std::string_view(e.what()).ends_with(": No such file or directory")) << e.what();
    }
}

TEST(ReplaceFile, ReplacesTheTargetOrFailsLeavingBothAlone) {
    ScratchFolder scratch;
    test::writeFileBytes(scratch / "from", "new");
    test::writeFileBytes(scratch / "to", "old");
    replaceFile(scratch / "from", scratch / "to");
    EXPECT_EQ(test::readFileBytes(scratch / "to"), "new");
    EXPECT_FALSE(std::filesystem::exists(scratch / "from"));

    test::writeFileBytes(scratch / "from", "again");
    createFolders(scratch / "folder");
    // A file cannot be renamed over a folder, and after the failure the source must still be in
    // place.
    EXPECT_THROW(replaceFile(scratch / "from", scratch / "folder"), std::system_error);
    EXPECT_EQ(test::readFileBytes(scratch / "from"), "again");
    EXPECT_THROW(syncFile(scratch / "missing"), std::system_error);
}

TEST(LocalZoneAt, GivesTheOffsetAndNameInForceAtThatMoment) {
    struct Case {
        const char* zone;
        std::time_t moment;
        int offsetMinutes;
        const char* name;
    };
    // The sign in a TZ text counts westwards, the opposite of the offset: EST5 gives -300 minutes
    // and -3:30 gives 3 * 60 + 30 = 210. In the first two cases summer time runs from the last
    // Sunday of March to the last of October.
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1307282607, 120, "CEST"},  // June 2011
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1293840000, 60, "CET"},    // January 2011
        {"<+0330>-3:30", 1293840000, 210, "+0330"},
        {"EST5", 1293840000, -300, "EST"},
        {"UTC0", 1293840000, 0, "UTC"},
    };
    for (const Case& c : cases) {
        // TZ is put back at the end of each pass, but the C library keeps the zone it last read,
        // hence the tzset after the loop.
        ScopedEnvironment zone("TZ", c.zone);
        const ZoneInfo info = localZoneAt(c.moment);
        EXPECT_EQ(info.offset, std::chrono::minutes(c.offsetMinutes)) << c.zone;
        EXPECT_EQ(info.name, c.name) << c.zone;
    }
    ::tzset();
}

// A stand-in for xdg-open that reports its argument, and whether it inherited
// the descriptor named in LEAKED_FD, into a named pipe.
std::string fakeXdgOpen(const std::string& fifo) {
    // The script finds its open descriptors in /proc/self/fd, so it needs Linux. It writes the
    // argument and the state with one space between and no line end.
    return "#!/bin/sh\n"
           "if [ -e /proc/self/fd/$LEAKED_FD ]; then state=inherited; else state=closed; fi\n"
           "printf '%s %s' \"$1\" \"$state\" > '" +
           fifo + "'\n";
}

TEST(OpenBrowserOnWindows, RunsXdgOpenOnTheLocalAddressWithoutOurDescriptors) {
    ScratchFolder scratch;
    const std::string fifo = scratch / "report";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::writeFileBytes(scratch / "xdg-open", fakeXdgOpen(fifo));
    ::chmod((scratch / "xdg-open").c_str(), 0700);
    const int leaked = ::open((scratch / "xdg-open").c_str(), O_RDONLY);  // not close-on-exec
    ASSERT_GE(leaked, 0);
    ScopedEnvironment path("PATH", scratch.path() + ":/usr/bin:/bin");
    ScopedEnvironment leakedFd("LEAKED_FD", std::to_string(leaked));

    openBrowserOnWindows(8080);

    const std::string report = test::readFileBytes(fifo);  // waits for the writer
    ::close(leaked);
    EXPECT_EQ(report, "http://localhost:8080/ closed");
}

TEST(OpenBrowserOnWindows, DoesNothingWithoutXdgOpen) {
    ScratchFolder scratch;
    // The only folder on the PATH is empty, so no xdg-open can be found.
    ScopedEnvironment path("PATH", scratch.path());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    openBrowserOnWindows(18481);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(RaiseDescriptorLimit, RaisesTheSoftLimitToTheHardOne) {
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    if (original.rlim_max <= 64) GTEST_SKIP() << "the hard limit leaves nothing to raise";
    rlimit lowered = original;
    // Only the soft limit goes down. A process without privileges may raise that again up to the
    // hard limit, but could not raise a lowered hard limit.
    lowered.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    platform::raiseDescriptorLimit();
    rlimit raised{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &raised), 0);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
    EXPECT_EQ(raised.rlim_cur, original.rlim_max);
    EXPECT_EQ(raised.rlim_max, original.rlim_max);
}

TEST(OnInterrupt, CallsTheHandlerOnAThreadOfItsOwn) {
    std::promise<std::thread::id> called;
    onInterrupt([&] { called.set_value(std::this_thread::get_id()); });
    // The handler must be in place before this, as SIGTERM would otherwise end the test program.
    // The get() below then waits until the handler has run.
    std::raise(SIGTERM);
    EXPECT_NE(called.get_future().get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace qg::platform
