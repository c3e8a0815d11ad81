#pragma once
// The bare calls that differ between Windows and POSIX. Nothing else in the
// program has an #ifdef for the operating system. These functions print nothing;
// they fail with std::system_error, whose text names the call and the reason.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qg::platform {

// Starts the socket layer, runs the action, and stops the layer again, also
// when the action fails. Fails with "Failed to initialise WinSock" where the
// layer cannot start, without running the action.
void platformSocketInit(const std::function<void()>& action);

// Readies a listening socket (the system's handle of it) before its bind, so
// that a restart straight after a stop binds the port again while no other
// program can take it: address reuse on POSIX; exclusive use on Windows, where
// address reuse would let a second program bind the same port.
void prepareListeningSocket(std::uintptr_t socket);

// Raises the soft limit of descriptors (files and sockets) that the process may
// hold open to the hard limit: each browser connection holds several, and a
// POSIX system starts a program with a soft limit (often 1,024) far below what
// it allows. Does nothing on Windows, whose sockets know no such limit.
void raiseDescriptorLimit();

// The platform's name in the user agent: "windows" in both builds.
std::string_view platformName();

// Opens the player's default browser on http://localhost:PORT/, without waiting:
// through the command interpreter's "start" on Windows, xdg-open elsewhere.
void openBrowserOnWindows(std::uint16_t port);

// The value of the first environment entry of exactly that name.
std::optional<std::string> environmentVariable(std::string_view name);

// The per-user application-data folder for the program, without a final separator.
std::string defaultDataFolder();

// The folder separator that getDirectoryFor appends ("\" on Windows, "/" on POSIX).
char folderSeparator();

// Creates the folder and its missing parents; an existing folder is left alone.
void createFolders(const std::string& path);

// A UTF-8 path as std::filesystem takes it, and back. Its plain conversions
// read a narrow text in a code page of their own on Windows, which is not
// UTF-8 there: a folder name outside ASCII would name another folder.
std::filesystem::path filesystemPath(const std::string& text);
std::string pathText(const std::filesystem::path& path);

// Moves the file onto the target in one step, replacing the target.
void replaceFile(const std::string& from, const std::string& to);

// A file open for writing, closed by its owner.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// Creates the file and opens it for writing in binary mode; gives no file when
// something of that name exists already, and fails on any other error.
OwnedFile createNewFile(const std::string& path);

// Writes the bytes to disk before returning.
void syncFile(const std::string& path);

int processId();

// The system's text for an errno value, as strerror gives it but safe on any
// thread: strerror may hand every caller the same buffer.
std::string errorText(int error);

// Sets the allocator up for a program that works one page at a time on many
// threads: few arenas, and the memory a page frees kept for the next page
// rather than handed back and asked for again. A program calls it first, before
// it starts a thread. Does nothing on Windows, whose heap needs no setting.
void tuneAllocator();

// Gives freed memory back to the system when the allocator keeps much more than
// the next pages need: glibc gives back only the free top of its heaps by
// itself, so that after a burst of work (a backlog behind a slow disk, say) the
// resident size would stay at its high-water mark for good. Looks at most once
// a second, so it may be called after every piece of background work. Does
// nothing on Windows, whose heap gives memory back by itself.
void returnSurplusMemory();

// The local zone at a moment: offset from UTC and the zone's name (empty if none).
struct ZoneInfo {
    std::chrono::minutes offset{0};
    std::string name;
};
ZoneInfo localZoneAt(std::time_t moment);

// Calls the handler once, on a thread of its own, at Ctrl+C, SIGTERM or the
// closing of the console; later interruptions do nothing. The handler must not
// fail, and the program's end waits for it to return.
void onInterrupt(std::function<void()> handler);

}  // namespace qg::platform
