/*
 * Exercises the replacement of a cache file on a real scratch folder, comparing bytes and
 * directory listings. One test covers successful writes, the other covers a target and a folder
 * that cannot be written.
 */
#include "gamedata/cache_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/scratch_folder.h"

namespace qg {
namespace {

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CacheFile, IsReplacedByExactlyTheTextWithNothingLeftBehind) {
    test::ScratchFolder folder;
    // The old text is longer than the new one, so overwriting without truncation would leave a
    // visible tail.
    test::writeFileBytes(folder / "items", "old list, a longer text than the new one\r\n");
    replaceCacheFile(folder.path(), "items", "[\"a\"]");
    EXPECT_EQ(test::readFileBytes(folder / "items"), "[\"a\"]");
    // The explicit length 4 is needed because the literal starts with a zero byte.
    replaceCacheFile(folder.path(), "recipes", std::string("\0\r\n\xFF", 4));
    EXPECT_EQ(test::readFileBytes(folder / "recipes"), std::string("\0\r\n\xFF", 4));
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"items", "recipes"}));
}

TEST(CacheFile, AFailedReplacementLeavesTheTargetAndNoTemporaryFile) {
    test::ScratchFolder folder;
    // A directory that is not empty cannot be replaced by a file, which forces the failure.
    std::filesystem::create_directories(folder / "items/inside");
    EXPECT_ANY_THROW(replaceCacheFile(folder.path(), "items", "[]"));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"items"});
    EXPECT_TRUE(std::filesystem::is_directory(folder / "items/inside"));
    EXPECT_ANY_THROW(replaceCacheFile(folder / "missing", "items", "[]"));
}

}  // namespace
}  // namespace qg
