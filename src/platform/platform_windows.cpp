// The Windows side of the platform layer. The program's texts are UTF-8; every
// path and environment text crosses to the system as UTF-16, so that folder
// names outside ASCII work. Failures are std::system_error with the call's
// context and the system's reason.
// Winsock first, then the rest of Windows, before the headers that build on it.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace qg::platform {
namespace {

// A file opened without "b" is binary all the same, so that no file has its
// line ends changed by accident. The console gets the bytes that it gets on
// POSIX too: a line ends in a line feed, which the console shows as a new line.
const bool noLineEndTranslation = [] {
    _fmode = _O_BINARY;
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    return true;
}();

[[noreturn]] void failWith(DWORD error, const std::string& what) {
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

[[noreturn]] void failWithLastError(const std::string& what) { failWith(::GetLastError(), what); }

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length == 0) failWithLastError("cannot read as UTF-8: " + std::string(text));
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result.data(), length);
    return result;
}

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), length, nullptr, nullptr);
    return result;
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// How much of the path is its root, which is never created: "C:\" or "C:", a
// network path's "\\server\share\", a lone "\", or nothing.
std::size_t rootLength(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.size() > 2 && isSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        std::size_t separators = 0;
        for (std::size_t i = 2; i < path.size(); ++i)
            if (isSeparator(path[i]) && ++separators == 2) return i + 1;
        return path.size();
    }
    return !path.empty() && isSeparator(path[0]) ? 1 : 0;
}

void makeFolders(const std::string& path) {
    std::wstring folder = wide(path);
    while (folder.size() > 1 && isSeparator(folder.back())) folder.pop_back();
    for (std::size_t end = rootLength(folder) + 1; end <= folder.size(); ++end) {
        if (end != folder.size() && !isSeparator(folder[end])) continue;
        const std::wstring prefix = folder.substr(0, end);
        if (isFolder(prefix)) continue;
        if (!::CreateDirectoryW(prefix.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            failWithLastError("cannot create folder " + utf8(prefix));
    }
    if (!isFolder(folder)) failWith(ERROR_DIRECTORY, "cannot create folder " + path);
}

// A handle that its owner closes.
struct OwnedHandle {
    HANDLE handle = nullptr;
    explicit OwnedHandle(HANDLE h) : handle(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~OwnedHandle() {
        if (handle != nullptr) ::CloseHandle(handle);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
};

// An inheritable copy of one of our standard handles, for a child that shares them.
std::unique_ptr<OwnedHandle> inheritableStandardHandle(DWORD which) {
    const HANDLE own = ::GetStdHandle(which);
    HANDLE copy = nullptr;
    if (own == nullptr || own == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS))
        return nullptr;
    return std::make_unique<OwnedHandle>(copy);
}

std::wstring commandInterpreter() {
    if (auto comspec = environmentVariable("ComSpec"); comspec && !comspec->empty()) return wide(*comspec);
    wchar_t system[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) failWithLastError("cannot find the command interpreter");
    return std::wstring(system, length) + L"\\cmd.exe";
}

// Starts the command line in a process of its own that shares our console and
// standard streams and inherits no other handle (not the listening socket).
void startSharingConsole(const std::wstring& program, std::wstring commandLine) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    std::unique_ptr<OwnedHandle> input = inheritableStandardHandle(STD_INPUT_HANDLE);
    std::unique_ptr<OwnedHandle> output = inheritableStandardHandle(STD_OUTPUT_HANDLE);
    std::unique_ptr<OwnedHandle> error = inheritableStandardHandle(STD_ERROR_HANDLE);
    std::vector<HANDLE> inherited;
    for (const auto& handle : {input.get(), output.get(), error.get()})
        if (handle != nullptr) inherited.push_back(handle->handle);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input ? input->handle : nullptr;
    startup.StartupInfo.hStdOutput = output ? output->handle : nullptr;
    startup.StartupInfo.hStdError = error ? error->handle : nullptr;

    std::vector<char> attributes;
    if (!inherited.empty()) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes.resize(size);
        startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        if (!::InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size) ||
            !::UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                         inherited.data(), inherited.size() * sizeof(HANDLE), nullptr,
                                         nullptr))
            failWithLastError("cannot prepare the command interpreter's handles");
    }
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                          inherited.empty() ? FALSE : TRUE, EXTENDED_STARTUPINFO_PRESENT,
                                          nullptr, nullptr, &startup.StartupInfo, &process);
    const DWORD startError = ::GetLastError();
    if (startup.lpAttributeList != nullptr) ::DeleteProcThreadAttributeList(startup.lpAttributeList);
    if (!started) failWith(startError, "cannot start " + utf8(program));
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

// What the console's control routine has seen. Windows runs that routine on a
// thread of its own at any moment, even while the program ends, so the state
// it touches is plain data that is never destroyed.
enum class Seen { nothing, interrupt, stop };
SRWLOCK seenLock = SRWLOCK_INIT;
CONDITION_VARIABLE seenChanged = CONDITION_VARIABLE_INIT;
Seen seen = Seen::nothing;

// Records the first interruption, or the watcher's stop; later ones change nothing.
void record(Seen what) {
    ::AcquireSRWLockExclusive(&seenLock);
    if (seen == Seen::nothing) seen = what;
    ::ReleaseSRWLockExclusive(&seenLock);
    ::WakeAllConditionVariable(&seenChanged);
}

BOOL WINAPI onConsoleControl(DWORD event) {
    record(Seen::interrupt);
    // Windows ends the process as soon as the routine returns from the closing
    // of the console (or a logoff or shutdown). Not returning lets the program
    // end itself, within the time that Windows grants it.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

// Hands the first interruption of the console to a thread of its own, which
// calls the handler once. Ends with the process, after the handler has returned.
class InterruptWatcher {
  public:
    // The handler is in place before the first interruption can arrive.
    explicit InterruptWatcher(std::function<void()> handler) : handler_(std::move(handler)) {
        if (!::SetConsoleCtrlHandler(&onConsoleControl, TRUE)) failWithLastError("cannot watch the console");
        thread_ = std::thread([this] { watch(); });
    }

    void setHandler(std::function<void()> handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

    ~InterruptWatcher() {
        ::SetConsoleCtrlHandler(&onConsoleControl, FALSE);
        record(Seen::stop);
        thread_.join();
    }

  private:
    void watch() {
        ::AcquireSRWLockExclusive(&seenLock);
        while (seen == Seen::nothing) ::SleepConditionVariableSRW(&seenChanged, &seenLock, INFINITE, 0);
        const bool interrupted = seen == Seen::interrupt;
        ::ReleaseSRWLockExclusive(&seenLock);
        if (!interrupted) return;
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex_);
            handler = std::move(handler_);
        }
        if (handler) handler();
    }

    std::mutex mutex_;
    std::function<void()> handler_;
    std::thread thread_;
};

// Windows' count of 100-nanosecond steps since 1601 for a Unix time, and back.
constexpr std::int64_t unixEpochInFileTime = 116444736000000000;
constexpr std::int64_t fileTimeStepsPerSecond = 10000000;

std::int64_t fileTimeOf(const SYSTEMTIME& time) {
    FILETIME file{};
    if (!::SystemTimeToFileTime(&time, &file)) failWithLastError("cannot convert a time");
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(file.dwHighDateTime) << 32) |
                                     file.dwLowDateTime);
}

SYSTEMTIME systemTimeOf(std::time_t moment) {
    const auto steps = static_cast<std::uint64_t>(moment * fileTimeStepsPerSecond + unixEpochInFileTime);
    FILETIME file{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
    SYSTEMTIME time{};
    if (!::FileTimeToSystemTime(&file, &time)) failWithLastError("cannot convert a time");
    return time;
}

}  // namespace

void platformSocketInit(const std::function<void()>& action) {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("Failed to initialise WinSock");
    struct Cleanup {
        ~Cleanup() { ::WSACleanup(); }
    } cleanup;
    action();
}

void prepareListeningSocket(std::uintptr_t socket) {
    const BOOL on = TRUE;
    if (::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                     reinterpret_cast<const char*>(&on), sizeof on) != 0)
        failWith(static_cast<DWORD>(::WSAGetLastError()), "cannot take the port for this program alone");
}

void raiseDescriptorLimit() {}

std::string_view platformName() { return "windows"; }

void openBrowserOnWindows(std::uint16_t port) {
    const std::wstring interpreter = commandInterpreter();
    const std::wstring command = L"start http://localhost:" + std::to_wstring(port) + L"/";
    startSharingConsole(interpreter, L"\"" + interpreter + L"\" /c " + command);
}

std::optional<std::string> environmentVariable(std::string_view name) {
    if (name.find('=') != std::string_view::npos) return std::nullopt;
    const std::wstring wanted = wide(name);
    wchar_t* block = ::GetEnvironmentStringsW();
    if (block == nullptr) return std::nullopt;
    std::optional<std::string> value;
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        // The name ends at the first "=" after its first character: names of
        // hidden entries begin with one ("=C:=C:\data", a drive's current folder).
        if (text.size() > wanted.size() && text.starts_with(wanted) && text[wanted.size()] == L'=' &&
            text.find(L'=', 1) == wanted.size()) {
            value = utf8(text.substr(wanted.size() + 1));
            break;
        }
    }
    ::FreeEnvironmentStringsW(block);
    return value;
}

std::string defaultDataFolder() {
    wchar_t* appData = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &appData);
    if (FAILED(result)) {
        ::CoTaskMemFree(appData);
        failWith(static_cast<DWORD>(result), "cannot find the application-data folder");
    }
    std::string folder = utf8(appData);
    ::CoTaskMemFree(appData);
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    folder += "\\quillgate";
    makeFolders(folder);
    return folder;
}

char folderSeparator() { return '\\'; }

void createFolders(const std::string& path) { makeFolders(path); }

std::filesystem::path filesystemPath(const std::string& text) { return std::filesystem::path(wide(text)); }

std::string pathText(const std::filesystem::path& path) { return utf8(path.native()); }

void replaceFile(const std::string& from, const std::string& to) {
    if (!::MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failWithLastError("cannot rename " + from + " to " + to);
}

OwnedFile createNewFile(const std::string& path) {
    const std::wstring name = wide(path);
    const HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // An existing folder of that name is refused as "access denied".
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
            (error == ERROR_ACCESS_DENIED && isFolder(name)))
            return nullptr;
        failWith(error, "cannot create " + path);
    }
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        failWith(ERROR_TOO_MANY_OPEN_FILES, "cannot open " + path);
    }
    std::FILE* file = ::_fdopen(descriptor, "wb");
    if (file == nullptr) {
        ::_close(descriptor);
        failWith(ERROR_TOO_MANY_OPEN_FILES, "cannot open " + path);
    }
    return OwnedFile(file);
}

void syncFile(const std::string& path) {
    OwnedHandle file(::CreateFileW(wide(path).c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.handle == nullptr) failWithLastError("cannot open " + path);
    if (!::FlushFileBuffers(file.handle)) failWithLastError("cannot flush " + path);
}

int processId() { return static_cast<int>(::GetCurrentProcessId()); }

std::string errorText(int error) {
    char buffer[256] = "";
    if (::strerror_s(buffer, sizeof buffer, error) != 0) return "Unknown error " + std::to_string(error);
    return buffer;
}

void tuneAllocator() {}

void returnSurplusMemory() {}

ZoneInfo localZoneAt(std::time_t moment) {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    if (::GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        failWithLastError("cannot find the local time zone");
    const SYSTEMTIME utc = systemTimeOf(moment);
    // The zone's rules of that year, not of this one.
    TIME_ZONE_INFORMATION rules{};
    SYSTEMTIME local{};
    if (!::GetTimeZoneInformationForYear(utc.wYear, &zone, &rules) ||
        !::SystemTimeToTzSpecificLocalTime(&rules, &utc, &local))
        failWithLastError("cannot find the local time");

    // Windows' biases count minutes west of UTC; the offset counts them east.
    const auto offset =
        std::chrono::minutes((fileTimeOf(local) - fileTimeOf(utc)) / (60 * fileTimeStepsPerSecond));
    const bool daylight = rules.DaylightDate.wMonth != 0 && rules.DaylightBias != 0 &&
                          offset.count() == -(rules.Bias + rules.DaylightBias);
    return ZoneInfo{offset, utf8(daylight ? rules.DaylightName : rules.StandardName)};
}

void onInterrupt(std::function<void()> handler) {
    static InterruptWatcher watcher(handler);
    watcher.setHandler(std::move(handler));
}

}  // namespace qg::platform
