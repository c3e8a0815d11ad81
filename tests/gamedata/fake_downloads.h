/*
 * Replaces the network and the address settings for tests of data files, and captures what the
 * tested code prints. A test sets the addresses, stores answers under them and hands the
 * downloader to the code under test. The requests can then be read back in the order they were
 * made. A mutex guards answers and requests, so the downloader may run on several threads.
 */
#pragma once
// A stand-in for the network in the data-file tests: answers by address, a
// failure for an address it does not know, and a record of what was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "gamedata/data_sources.h"
#include "platform/scratch_folder.h"

namespace qg::test {

class FakeDownloads {
  public:
    // A second answer for the same address replaces the first, including its status.
    void answer(const std::string& uri, std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        answers_[uri] = DownloadAnswer{status, std::move(body)};
    }
    void unreachable(const std::string& uri) {
        std::lock_guard lock(mutex_);
        answers_.erase(uri);
    }
    std::vector<std::string> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    Downloader downloader() {
        // The returned function keeps a pointer to this object, which must outlive every copy of
        // it.
        return [this](const Uri& uri) {
            std::string text = uri.toString();
            std::lock_guard lock(mutex_);
            // The address is noted before the lookup, so requests that fail are recorded too.
            asked_.push_back(text);
            auto found = answers_.find(text);
            if (found == answers_.end()) throw Failure("no connection to " + text);
            // An error status is returned like any other answer. Judging it is left to the code
            // under test.
            return found->second;
        };
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, DownloadAnswer> answers_;
    std::vector<std::string> asked_;
};

inline const std::string mirror = "http://mirror.test/data/";
inline const std::string kolmafiaFolder = "http://source.test/kolmafia/";
inline const std::string kolmafiaJava = "http://source.test/KoLmafia.java";
inline const std::string choiceSpoilersScript = "http://scripts.test/68727.user.js";
inline const std::string pulverizeGroupsScript = "http://scripts.test/67792.user.js";
inline const std::string faxbotList = "http://faxbot.test/faxbot.xml";

// Every data address set to the test's hosts for the life of the object.
class DataAddresses {
  public:
    DataAddresses()
        : mirror_("QUILLGATE_DATA_MIRROR", mirror),
          folder_("QUILLGATE_DATA_KOLMAFIA_FOLDER", kolmafiaFolder),
          java_("QUILLGATE_DATA_KOLMAFIA_JAVA", kolmafiaJava),
          choices_("QUILLGATE_DATA_CHOICE_SPOILERS", choiceSpoilersScript),
          pulverize_("QUILLGATE_DATA_PULVERIZE_GROUPS", pulverizeGroupsScript),
          faxbot_("QUILLGATE_DATA_FAXBOT", faxbotList) {}

  private:
    ScopedEnvironment mirror_, folder_, java_, choices_, pulverize_, faxbot_;
};

// The console lines that the action printed.
template <class Action>
std::vector<std::string> consoleLinesOf(Action&& action) {
    testing::internal::CaptureStdout();
    try {
        action();
    } catch (...) {
        // The capture must be ended before rethrowing, or the next one would find it still
        // running. The captured text is discarded.
        testing::internal::GetCapturedStdout();
        throw;
    }
    std::string text = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a line break is kept, and a final line break adds no empty line:
        // "a\nb" and "a\nb\n" both give a and b. Empty lines in between are preserved.
        std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace qg::test
