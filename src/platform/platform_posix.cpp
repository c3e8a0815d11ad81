// The POSIX side of the platform layer. Failures are std::system_error with the
// call's context and the system's reason.
#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace qg::platform {
namespace {

// The generic category with its texts from errorText: the library's own takes
// them from strerror.
class ErrnoCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "generic"; }
    std::string message(int error) const override { return errorText(error); }
    std::error_condition default_error_condition(int error) const noexcept override {
        return {error, std::generic_category()};
    }
};

const std::error_category& errnoCategory() {
    static const ErrnoCategory category;
    return category;
}

[[noreturn]] void failWith(int error, const std::string& what) {
    throw std::system_error(error, errnoCategory(), what);
}

// strerror_r comes in two forms: GNU's gives the text, often not in the
// buffer; the standard one fills the buffer and gives 0.
[[maybe_unused]] std::string strerrorResult(const char* text, const char*) { return text; }
[[maybe_unused]] std::string strerrorResult(int failed, const char* buffer) {
    return failed == 0 ? buffer : "";
}

[[noreturn]] void failWithErrno(const std::string& what) { failWith(errno, what); }

// returnSurplusMemory gives freed memory back when the heaps hold more than
// this free (a page frees a megabyte or so): every whole free page inside the
// heaps, and the free top of the main heap but for this much.
constexpr std::size_t surplusMemory = 8 * 1024 * 1024;
constexpr std::size_t keptTop = 2 * 1024 * 1024;
// ... and only once the resident size has grown by this much since it last did.
constexpr std::size_t residentGrowth = 2 * 1024 * 1024;

// The process's resident size; 0 when it can't be read.
std::size_t residentBytes() {
    const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    char text[128] = {};
    const ssize_t got = ::read(file, text, sizeof text - 1);
    ::close(file);
    unsigned long long size = 0, resident = 0;
    if (got <= 0 || std::sscanf(text, "%llu %llu", &size, &resident) != 2) return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir for the path and each missing parent; the mode applies to the folders made here.
void makeFolders(const std::string& path, mode_t mode) {
    if (isFolder(path)) return;  // the common case: one look, not a mkdir for each part of the path
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            failWithErrno("cannot create folder " + prefix);
        if (end == std::string::npos) break;
    }
    if (!isFolder(path)) failWith(ENOTDIR, "cannot create folder " + path);
}

std::string homeFolder() {
    if (auto home = environmentVariable("HOME"); home && !home->empty()) return *home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (found == nullptr || entry.pw_dir == nullptr || *entry.pw_dir == '\0')
        failWith(error != 0 ? error : ENOENT, "cannot find the home folder");
    return entry.pw_dir;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The executable of that name in one of PATH's folders, as execvp would find it.
std::optional<std::string> findProgram(std::string_view name) {
    const std::string path = environmentVariable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string folder = path.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + std::string(name);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Forwards the interrupting signals through a pipe to a thread of its own, which
// calls the handler once. Ends with the process, after the handler has returned.
class InterruptWatcher {
  public:
    // The handler is in place before the first signal can arrive.
    explicit InterruptWatcher(std::function<void()> handler) : handler_(std::move(handler)) {
        if (::pipe2(pipe_, O_CLOEXEC) != 0) failWithErrno("cannot create the interrupt pipe");
        ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
        writeEnd = pipe_[1];
        thread_ = std::thread([this] { watch(); });
        struct sigaction action {};
        action.sa_handler = &onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    }

    void setHandler(std::function<void()> handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

    ~InterruptWatcher() {
        notify(stopByte);
        thread_.join();
        writeEnd = -1;
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }

  private:
    static constexpr char interruptByte = 'i';
    static constexpr char stopByte = 's';
    static inline volatile sig_atomic_t writeEnd = -1;

    static void notify(char byte) {
        const int savedErrno = errno;
        if (writeEnd >= 0 && ::write(writeEnd, &byte, 1) < 0) {
            // A full pipe already holds a wake-up.
        }
        errno = savedErrno;
    }

    static void onSignal(int) { notify(interruptByte); }

    void watch() {
        char byte = 0;
        ssize_t got;
        while ((got = ::read(pipe_[0], &byte, 1)) < 0 && errno == EINTR) {
        }
        if (got != 1 || byte != interruptByte) return;
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex_);
            handler = std::move(handler_);
        }
        if (handler) handler();
    }

    std::mutex mutex_;
    std::function<void()> handler_;
    int pipe_[2]{-1, -1};
    std::thread thread_;
};

}  // namespace

void platformSocketInit(const std::function<void()>& action) { action(); }

void prepareListeningSocket(std::uintptr_t socket) {
    const int on = 1;
    if (::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        failWithErrno("cannot set address reuse");
}

void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) failWithErrno("cannot read the descriptor limit");
    if (limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) failWithErrno("cannot raise the descriptor limit");
}

std::string_view platformName() { return "windows"; }

void openBrowserOnWindows(std::uint16_t port) {
    const auto program = findProgram("xdg-open");
    if (!program) return;
    std::string url = "http://localhost:" + std::to_string(port) + "/";
    char name[] = "xdg-open";
    char* const argv[] = {name, url.data(), nullptr};
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const int lastFd = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) : 65536;

    // Two forks, so that the browser's launcher is nobody's child here and needs
    // no waiting for; it gets none of our descriptors (the listening socket).
    const pid_t child = ::fork();
    if (child < 0) failWithErrno("cannot start xdg-open");
    if (child == 0) {
        if (::fork() == 0) {
            if (::close_range(3, ~0U, 0) != 0)
                for (int fd = 3; fd < lastFd; ++fd) ::close(fd);
            ::execv(program->c_str(), argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::optional<std::string> environmentVariable(std::string_view name) {
    if (name.find('=') != std::string_view::npos) return std::nullopt;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=')
            return std::string(text.substr(name.size() + 1));
    }
    return std::nullopt;
}

std::string defaultDataFolder() {
    auto dataHome = environmentVariable("XDG_DATA_HOME");
    const std::string base = dataHome && dataHome->starts_with('/')
                                 ? *dataHome
                                 : withoutTrailingSlashes(homeFolder()) + "/.local/share";
    std::string folder = withoutTrailingSlashes(base);
    folder += folder == "/" ? "quillgate" : "/quillgate";
    makeFolders(folder, 0700);
    return folder;
}

char folderSeparator() { return '/'; }

void createFolders(const std::string& path) { makeFolders(path, 0777); }

std::filesystem::path filesystemPath(const std::string& text) { return std::filesystem::path(text); }

std::string pathText(const std::filesystem::path& path) { return path.string(); }

void replaceFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) failWithErrno("cannot rename " + from + " to " + to);
}

OwnedFile createNewFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return nullptr;
        failWithErrno("cannot create " + path);
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        failWith(error, "cannot open " + path);
    }
    return OwnedFile(file);
}

void syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failWithErrno("cannot open " + path);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0) failWith(error, "cannot flush " + path);
}

// Every browser connection and every background task gets a thread of its own,
// and glibc would hand threads that meet in malloc new arenas, up to eight per
// core, each keeping its freed memory: the resident size then climbs in steps
// for hours. Two arenas serve a proxy that works one page at a time.
//
// A page's work frees a megabyte or so, and glibc would give the top of its
// heap back to the system at once (above 128 kB) only to ask for it again at
// the next page, which then faults on every fresh page of memory: about seventy
// faults a page, and the system calls and cross-core flushes that go with
// them. Kept up to 16 MB, and big blocks below 4 MB taken from the heap too,
// the freed memory serves the next page; what a burst of work leaves beyond
// that is given back by returnSurplusMemory.
void tuneAllocator() {
    ::mallopt(M_ARENA_MAX, 2);
    ::mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    ::mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
}

// Memory given back still counts as free in the heaps, so a look gives back
// only when the resident size has also grown since the last giving back.
void returnSurplusMemory() {
    using Clock = std::chrono::steady_clock;
    static std::atomic<Clock::rep> nextLook{0};
    static std::atomic<std::size_t> residentAfterReturn{0};
    const Clock::rep now = Clock::now().time_since_epoch().count();
    Clock::rep due = nextLook.load(std::memory_order_relaxed);
    if (now < due) return;
    const Clock::rep next =
        now + std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)).count();
    if (!nextLook.compare_exchange_strong(due, next, std::memory_order_relaxed)) return;  // another looks
    if (::mallinfo2().fordblks <= surplusMemory) return;
    if (residentBytes() <= residentAfterReturn.load() + residentGrowth) return;
    ::malloc_trim(keptTop);
    residentAfterReturn = residentBytes();
}

int processId() { return static_cast<int>(::getpid()); }

std::string errorText(int error) {
    char buffer[256] = "";
    std::string text = strerrorResult(::strerror_r(error, buffer, sizeof buffer), buffer);
    return text.empty() ? "Unknown error " + std::to_string(error) : text;
}

ZoneInfo localZoneAt(std::time_t moment) {
    ::tzset();
    std::tm local{};
    if (::localtime_r(&moment, &local) == nullptr) failWithErrno("cannot find the local time");
    return ZoneInfo{std::chrono::minutes(local.tm_gmtoff / 60),
                    local.tm_zone != nullptr ? local.tm_zone : ""};
}

void onInterrupt(std::function<void()> handler) {
    static InterruptWatcher watcher(handler);
    watcher.setHandler(std::move(handler));
}

}  // namespace qg::platform
