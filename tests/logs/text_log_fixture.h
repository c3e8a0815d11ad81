#pragma once
// A log channel with its runner writing into a scratch folder, and a clock that
// the test sets, for reading back exactly what the text logs received.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/time.h"
#include "logs/log_runner.h"
#include "platform/platform.h"
#include "session/ref_type.h"

namespace qg::testing {

inline std::filesystem::path scratchFolder(std::string_view purpose) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto folder = std::filesystem::temp_directory_path() /
                  (std::string("qg-") + std::string(purpose) + "-" + info->test_suite_name() + "-" +
                   info->name() + "-" + std::to_string(platform::processId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// 2011-06-05 14:03:27.5 UTC and onwards, in steps that the test makes.
struct TestClock {
    UtcTime now = std::chrono::sys_days{std::chrono::year{2011} / 6 / 5} + std::chrono::hours{14} +
                  std::chrono::minutes{3} + std::chrono::milliseconds{27500};
    void advance(std::chrono::nanoseconds step) { now += step; }
    Clock clock() {
        return [this] { return now; };
    }
};

class TextLogTest : public ::testing::Test {
  protected:
    TextLogTest()
        : folder_(scratchFolder("textlog")),
          runner_(std::make_unique<LogRunner>(channel_, folder_.string())) {
        ref_.logChannel = channel_;
    }
    ~TextLogTest() override { std::filesystem::remove_all(folder_); }

    // Lets the runner write everything queued so far, and ends it.
    void drain() {
        runner_->stop(std::chrono::steady_clock::now() + std::chrono::hours{1});
        runner_->join();
    }

    // The bytes of a log file of the scratch folder.
    std::string bytesOf(std::string_view file) const {
        std::ifstream in(folder_ / std::string(file), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Its lines, each of which must end in CR LF.
    std::vector<std::string> linesOf(std::string_view file) const {
        std::string bytes = bytesOf(file);
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) {
                ADD_FAILURE() << "a line of " << file << " does not end in CR LF: " << bytes.substr(start);
                break;
            }
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    LogChannel channel_ = std::make_shared<Channel<LogAction>>();
    std::filesystem::path folder_;
    std::unique_ptr<LogRunner> runner_;
    RefType ref_;
    TestClock time_;
};

}  // namespace qg::testing
