/*
 * Gives a test an empty folder tree for as long as the fixture lives: the constructor clears and
 * creates it, and the destructor removes it. The name-based helpers work under logs/detailed,
 * while readBytes takes a full path.
 */
#pragma once
// A scratch base folder for one test, set as QUILLGATE_DIRECTORY while the test
// runs, with helpers to lay out and read back detailed logs in it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace qg::testing {

class ScratchDataFolder : public ::testing::Test {
  protected:
    ScratchDataFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id keep test processes that run at the same time out of
        // each other's folders.
        base_ =
            std::filesystem::temp_directory_path() / ("qg-logs-" + std::string(test->test_suite_name()) +
                                                      "-" + test->name() + "-" + std::to_string(::getpid()));
        // Leftovers from a killed run with the same process id would otherwise be read as this
        // test's output.
        std::filesystem::remove_all(base_);
        std::filesystem::create_directories(base_);
        ::setenv("QUILLGATE_DIRECTORY", (base_.string() + "/").c_str(), 1);
    }
    ~ScratchDataFolder() override {
        ::unsetenv("QUILLGATE_DIRECTORY");
        std::filesystem::remove_all(base_);
    }

    std::filesystem::path detailedFolder() const { return base_ / "logs" / "detailed"; }
    std::string detailedPath(std::string_view name) const { return (detailedFolder() / name).string(); }

    void writeDetailed(std::string_view name, std::string_view bytes) const {
        std::filesystem::create_directories(detailedFolder());
        std::ofstream(detailedPath(name), std::ios::binary) << bytes;
    }

    // A file that can't be opened gives an empty string; exists() tells a missing file from an
    // empty one.
    std::string readBytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    bool exists(std::string_view name) const { return std::filesystem::exists(detailedFolder() / name); }

    std::filesystem::path base_;
};

}  // namespace qg::testing
