/*
 * Checks how a folder kind and a file name become a path below the base folder, which comes from
 * QUILLGATE_DIRECTORY or, without it, from XDG_DATA_HOME. Asking for a folder also creates it, so
 * the tests look at the disk as well as at the returned text. Each test sets the environment
 * before its first call, with a scratch folder as the base.
 */
#include "storage/data_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/failure.h"
#include "platform/scratch_folder.h"

namespace qg {
namespace {

using test::ScopedEnvironment;
using test::ScratchFolder;

TEST(GetDirectoryFor, AddsASeparatorOnlyWhenTheBaseLacksOne) {
    ScratchFolder scratch;
    struct Case {
        std::string base;
        std::string state;
    };
    // A trailing backslash counts as a separator too: "win\" gains no slash, so on Linux the
    // result is one folder whose name is "win\state".
    const Case cases[] = {
        {scratch / "data", scratch / "data/state/"},
        {scratch / "data/", scratch / "data/state/"},
        {scratch / "win\\", scratch / "win\\state/"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment directory("QUILLGATE_DIRECTORY", c.base);
        EXPECT_EQ(getDirectoryFor(FolderKind::state), c.state) << c.base;
        EXPECT_TRUE(std::filesystem::is_directory(c.state)) << c.base;
    }
}

TEST(GetDirectoryFor, GivesEachKindItsFolderCreatedWithItsParents) {
    ScratchFolder scratch;
    // Neither "new" nor "base" exists yet, so the call has to create the whole chain.
    ScopedEnvironment directory("QUILLGATE_DIRECTORY", scratch / "new/base");
    EXPECT_EQ(getDirectoryFor(FolderKind::detailedLog), scratch / "new/base/logs/detailed/");
    EXPECT_EQ(getDirectoryFor(FolderKind::sqlite3Log), scratch / "new/base/logs/raw/");
    EXPECT_EQ(getDirectoryFor(FolderKind::state), scratch / "new/base/state/");
    for (const char* folder : {"logs/detailed", "logs/raw", "state"})
        EXPECT_TRUE(std::filesystem::is_directory(scratch / ("new/base/" + std::string(folder)))) << folder;
    // A value outside the known kinds has to throw, not yield some default folder.
    EXPECT_THROW(getDirectoryFor(static_cast<FolderKind>(7)), Failure);
}

TEST(GetDirectoryFor, UsesThePlayersDataFolderWhenNoBaseIsSet) {
    ScratchFolder scratch;
    ScopedEnvironment directory("QUILLGATE_DIRECTORY", std::nullopt);
    ScopedEnvironment dataHome("XDG_DATA_HOME", scratch.path());
    EXPECT_EQ(getDirectoryFor(FolderKind::state), scratch / "quillgate/state/");
}

TEST(GetDirectoryFor, PassesOnTheFailureToCreateTheFolder) {
    ScratchFolder scratch;
    // A regular file stands where the base folder should be, so no folder can be created below it.
    // The file system's error arrives as it is, not as a Failure.
    test::writeFileBytes(scratch / "file", "");
    ScopedEnvironment directory("QUILLGATE_DIRECTORY", scratch / "file");
    EXPECT_THROW(getDirectoryFor(FolderKind::state), std::system_error);
}

TEST(GetFilePathFor, JoinsAPlainNameToTheFolder) {
    ScratchFolder scratch;
    ScopedEnvironment directory("QUILLGATE_DIRECTORY", scratch.path());
    // Spaces, leading dots and bytes beyond ASCII are allowed: "..hidden" passes because only the
    // whole names "." and ".." are refused.
    for (const std::string name : {"Bob-12.ascension-log.sqlite3", "character-Two Words.state.sqlite3",
                                   "..hidden", "caf\xe9", "a.b.c"})
        EXPECT_EQ(getFilePathFor(FolderKind::sqlite3Log, name), scratch / "logs/raw/" + name);
}

TEST(GetFilePathFor, RefusesNamesThatCouldLeadOutOfTheFolder) {
    ScratchFolder scratch;
    ScopedEnvironment directory("QUILLGATE_DIRECTORY", scratch.path());
    // The length 5 keeps the zero byte and the x after it; the bare literal would give just "nul",
    // a valid name.
    const std::string names[] = {
        "../escape", "a/b",  "a\\b", "C:evil", "tab\tname", "line\nbreak", std::string("nul\0x", 5),
        "del\x7f",   "\x1f", "",     ".",      ".."};
    for (const std::string& name : names)
        EXPECT_THROW(getFilePathFor(FolderKind::state, name), Failure) << name;
    // Caught by hand because the message matters: the newline appears as \x0a, which keeps the
    // message on one line.
    try {
        getFilePathFor(FolderKind::state, "x/\n");
        FAIL();
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "not a plain file name: \"x/\\x0a\"");
    }
}

}  // namespace
}  // namespace qg
