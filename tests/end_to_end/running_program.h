#pragma once
// The program under test, started as a child process in a folder of its own
// with the environment the test gives it, its console collected as it arrives.
// The command is QUILLGATE_TEST_PROGRAM (words separated by blanks, such as the
// Windows build under Wine) or else the built program. The destructor kills a
// program still running and reaps it.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qg::test {

using namespace std::chrono_literals;

class RunningProgram {
  public:
    // The environment is the test's own with every QUILLGATE_ variable removed,
    // then the given settings (a setting given as nothing stays unset).
    RunningProgram(const std::string& folder,
                   const std::map<std::string, std::optional<std::string>>& settings);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Waits until the console holds the text; false when it still does not
    // after the limit, or when the program has ended without it.
    bool waitForConsole(std::string_view text, std::chrono::milliseconds limit = 20s);
    // The same for text that begins at or after the offset into the console.
    bool waitForConsoleAfter(std::size_t offset, std::string_view text,
                             std::chrono::milliseconds limit = 20s);
    std::string console() const;

    void sendSignal(int signal);
    // The exit status once the program has ended (128 + the signal when a
    // signal ended it); nothing when it still runs after the limit.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = 20s);

    pid_t pid() const { return pid_; }

  private:
    void collect(int fd);

    pid_t pid_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string console_;
    bool consoleEnded_ = false;
    std::optional<int> status_;
    std::thread reader_;
};

// The command that starts the program: QUILLGATE_TEST_PROGRAM, else the built one.
std::vector<std::string> programCommand();
// Whether the command is the built program itself (not, say, a Windows build under Wine).
bool testingBuiltProgram();

}  // namespace qg::test
