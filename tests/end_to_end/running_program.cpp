#include "end_to_end/running_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace qg::test {
namespace {

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The executable as the shell would find it, so that a command's folder need not be on the child's PATH.
std::string findExecutable(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    std::stringstream path(environmentValue("PATH").value_or("/usr/bin:/bin"));
    std::string folder;
    while (std::getline(path, folder, ':')) {
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return name;
}

}  // namespace

std::vector<std::string> programCommand() {
    std::vector<std::string> words;
    if (auto command = environmentValue("QUILLGATE_TEST_PROGRAM")) {
        std::stringstream text(*command);
        std::string word;
        while (text >> word) words.push_back(word);
    }
    if (words.empty()) words.push_back(QUILLGATE_BUILT_PROGRAM);
    return words;
}

bool testingBuiltProgram() { return programCommand() == std::vector<std::string>{QUILLGATE_BUILT_PROGRAM}; }

RunningProgram::RunningProgram(const std::string& folder,
                               const std::map<std::string, std::optional<std::string>>& settings) {
    std::vector<std::string> command = programCommand();
    command.front() = findExecutable(command.front());

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        std::string name(text.substr(0, text.find('=')));
        if (!name.starts_with("QUILLGATE_") && !settings.contains(name)) environment.emplace_back(text);
    }
    for (const auto& [name, value] : settings)
        if (value) environment.push_back(name + "=" + *value);

    std::vector<char*> argv, envp;
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the console pipe");
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error(std::string("cannot start the program: ") + platform::errorText(errno));
    if (pid_ == 0) {
        // A test that dies leaves no program behind: it is interrupted with the test.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        // The program gets the signals as a player's shell would give them,
        // even when the tests themselves run in the background with the
        // interruption ignored: a signal ignored at its start could not be
        // caught by the program, nor trapped by a launcher script.
        for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        // None of the test's own sockets (the stand-in's listener above all) lives on in the program.
        ::close_range(3, ~0U, 0);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    reader_ = std::thread([this, fd = pipeEnds[0]] { collect(fd); });
}

RunningProgram::~RunningProgram() {
    if (!waitForExit(0ms)) {
        ::kill(pid_, SIGKILL);
        waitForExit(20s);
    }
    reader_.join();
}

void RunningProgram::collect(int fd) {
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        std::lock_guard lock(mutex_);
        if (got <= 0) {
            consoleEnded_ = true;
            changed_.notify_all();
            break;
        }
        console_.append(buffer, static_cast<std::size_t>(got));
        changed_.notify_all();
    }
    ::close(fd);
}

bool RunningProgram::waitForConsole(std::string_view text, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return console_.find(text) != std::string::npos || consoleEnded_; });
    return console_.find(text) != std::string::npos;
}

bool RunningProgram::waitForConsoleAfter(std::size_t offset, std::string_view text,
                                         std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    auto found = [&] { return console_.find(text, offset) != std::string::npos; };
    changed_.wait_for(lock, limit, [&] { return found() || consoleEnded_; });
    return found();
}

std::string RunningProgram::console() const {
    std::lock_guard lock(mutex_);
    return console_;
}

void RunningProgram::sendSignal(int signal) { ::kill(pid_, signal); }

std::optional<int> RunningProgram::waitForExit(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (status_) return status_;
    // The console ends when the program, and whatever it started, has closed
    // it; by then its exit status is ready, or about to be.
    changed_.wait_for(lock, limit, [&] { return consoleEnded_; });
    int status = 0;
    if (::waitpid(pid_, &status, consoleEnded_ ? 0 : WNOHANG) != pid_) return std::nullopt;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

}  // namespace qg::test
