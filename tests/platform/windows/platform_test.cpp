// The Windows side of the platform layer, run under Wine here. Every test works
// in a scratch folder whose name is not ASCII.
#include "platform/platform.h"

// Winsock first, then the rest of Windows, before the headers that build on it.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>
#include <thread>
#include <vector>

#include "platform/windows/scratch_folder.h"

namespace qg::platform {
namespace {

using test::ScopedEnvironment;
using test::ScratchFolder;

// The OpenBrowserOnWindows test sets both variables for the child it starts, and
// startedAsInterpreter reads them there. In an ordinary run the first must be unset, or the
// program would take itself for the interpreter and end at once.
constexpr const char* reportPipeVariable = "QG_TEST_INTERPRETER_REPORT";
constexpr const char* leakedHandleVariable = "QG_TEST_LEAKED_HANDLE";

// When openBrowserOnWindows starts this test program in place of the command
// interpreter, the program reports its command line, whether it inherited the
// handle named in QG_TEST_LEAKED_HANDLE and whether it has a standard output,
// into the named pipe, and ends before any test runs.
const bool startedAsInterpreter = [] {
    // This runs while the globals are initialised, before main, so the child never gets as far as
    // gtest. Without the pipe's name it is an ordinary test run and goes on.
    const std::optional<std::string> pipe = environmentVariable(reportPipeVariable);
    if (!pipe) return false;
    std::wstring arguments = ::GetCommandLineW();
    // The find stops at the closing quote and its space, and the 2 skips both, so "C:\t.exe" /c
    // start leaves /c start.
    arguments = arguments.substr(arguments.find(L"\" ") + 2);  // after the quoted program
    // An inherited handle has the same value in the child as in the parent, so its number can
    // travel as decimal text.
    const auto leaked = reinterpret_cast<HANDLE>(
        std::strtoull(environmentVariable(leakedHandleVariable)->c_str(), nullptr, 10));
    // The parent makes the event signalled, so a wait of zero milliseconds succeeds at once if the
    // handle came along.
    const bool inherited = ::WaitForSingleObject(leaked, 0) == WAIT_OBJECT_0;
    // A missing or invalid handle also gives FILE_TYPE_UNKNOWN, so this tells whether there is a
    // standard output at all.
    const bool output = ::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
    const std::string report =
        test::utf8(arguments) + (inherited ? " inherited" : " closed") + (output ? " output" : " no-output");
    // OPEN_EXISTING finds the pipe because the parent makes its ReportPipe before it starts this
    // process.
    const HANDLE writer =
        ::CreateFileW(test::wide(*pipe).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(writer, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    ::CloseHandle(writer);
    ::ExitProcess(0);
}();

// The shell allocates the path and leaves it to the caller to free with CoTaskMemFree, so the text
// is copied into a string first.
std::string knownAppDataFolder() {
    wchar_t* folder = nullptr;
    EXPECT_EQ(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder), S_OK);
    std::string path = test::utf8(folder);
    ::CoTaskMemFree(folder);
    return path;
}

TEST(EnvironmentVariable, MatchesTheWholeNameExactlyAndGivesUtf8) {
    ScopedEnvironment set("QG_TEST_SETTING", "a=b");
    ScopedEnvironment empty("QG_TEST_EMPTY", "");
    ScopedEnvironment unset("QG_TEST_UNSET", std::nullopt);
    // The value is stored as UTF-16 and must come back as the same UTF-8 bytes. It holds a
    // character of two bytes and one of three (e2 82 ac, the euro sign).
    ScopedEnvironment accented("QG_TEST_FOLDER", "C:\\J\xc3\xbcrgen\\\xe2\x82\xac");
    EXPECT_EQ(environmentVariable("QG_TEST_SETTING"), "a=b");
    EXPECT_EQ(environmentVariable("QG_TEST_EMPTY"), "");
    EXPECT_EQ(environmentVariable("QG_TEST_UNSET"), std::nullopt);
    EXPECT_EQ(environmentVariable("QG_TEST_SETTIN"), std::nullopt);
    // Windows itself looks variables up without regard to case, so this miss has to come from
    // environmentVariable.
    EXPECT_EQ(environmentVariable("qg_test_setting"), std::nullopt);
    EXPECT_EQ(environmentVariable("QG_TEST_SETTING=a"), std::nullopt);
    EXPECT_EQ(environmentVariable("QG_TEST_FOLDER"), "C:\\J\xc3\xbcrgen\\\xe2\x82\xac");
    EXPECT_EQ(environmentVariable(""), std::nullopt);  // not a drive's hidden "=C:" entry
}

TEST(DefaultDataFolder, IsTheApplicationDataFolderWithQuillgate) {
    const std::string folder = defaultDataFolder();
    // The expected path is asked of the shell, so the test holds for whichever user runs it.
    EXPECT_EQ(folder, knownAppDataFolder() + "\\quillgate");
    EXPECT_TRUE(test::isFolder(folder));
    EXPECT_EQ(folderSeparator(), '\\');
}

TEST(CreateFolders, MakesMissingParentsWithEitherSeparatorAndLeavesExistingFoldersAlone) {
    ScratchFolder scratch;
    // The literal is split after \xa9 because a hex escape takes in every hex digit that follows,
    // and the e of "es" is one. The path mixes both separators and ends in one.
    createFolders(scratch /
                  "donn\xc3\xa9"
                  "es\\state/logs/");
    EXPECT_TRUE(test::isFolder(scratch / "donn\xc3\xa9"
                                         "es\\state\\logs"));
    test::writeFileBytes(scratch /
                             "donn\xc3\xa9"
                             "es\\state\\kept",
                         "x");
    createFolders(scratch /
                  "donn\xc3\xa9"
                  "es\\state");
    EXPECT_EQ(test::readFileBytes(scratch / "donn\xc3\xa9"
                                            "es\\state\\kept"),
              "x");
}

TEST(CreateFolders, FailsWhereAFileStandsInTheWay) {
    ScratchFolder scratch;
    test::writeFileBytes(scratch / "file", "x");
    // The file is first the end of the path, then a parent in it. Both must throw.
    EXPECT_THROW(createFolders(scratch / "file"), std::system_error);
    EXPECT_THROW(createFolders(scratch / "file\\sub"), std::system_error);
}

TEST(CreateNewFile, NeverOpensSomethingThatExistsAndWritesBytesAsTheyAre) {
    ScratchFolder scratch;
    const std::string path = scratch / "caf\xc3\xa9.tmp";
    {
        OwnedFile file = createNewFile(path);
        ASSERT_TRUE(file);
        // These three bytes must reach the file as three. A stream in text mode would write four,
        // with \r before the \n.
        std::fputs("a\nb", file.get());
    }
    EXPECT_EQ(test::readFileBytes(path), "a\nb");
    // An existing file or folder gives an empty OwnedFile, while a missing parent folder throws.
    EXPECT_FALSE(createNewFile(path));
    EXPECT_EQ(test::readFileBytes(path), "a\nb");
    createFolders(scratch / "folder");
    EXPECT_FALSE(createNewFile(scratch / "folder"));
    EXPECT_THROW(createNewFile(scratch / "missing\\new"), std::system_error);
}

// The program's own files are opened by the C library with UTF-8 names, and
// without "b" at times: the code page must be UTF-8 and no line end may change,
// on the console neither.
TEST(ProgramFiles, TakeUtf8NamesAndKeepTheirLineEnds) {
    ScratchFolder scratch;
    EXPECT_EQ(::GetACP(), static_cast<UINT>(CP_UTF8));
    // _setmode returns the mode that was in force before, so getting _O_BINARY back shows that the
    // stream was binary already.
    EXPECT_EQ(::_setmode(::_fileno(stdout), _O_BINARY), _O_BINARY);
    EXPECT_EQ(::_setmode(::_fileno(stderr), _O_BINARY), _O_BINARY);
    const std::string path = scratch / "\xe2\x82\xac-log.txt";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // In text mode these five bytes would become seven, as each \n gets a \r in front, even the
    // one that has one.
    std::fputs("a\nb\r\n", file);
    std::fclose(file);
    EXPECT_EQ(test::readFileBytes(path), "a\nb\r\n");
    // Reading in text mode would turn \r\n into \n and give four bytes instead of five.
    file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    // The array starts zeroed and is longer than the five bytes, so the text stays terminated for
    // EXPECT_STREQ.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 5u);
    std::fclose(file);
    EXPECT_STREQ(text, "a\nb\r\n");
}

TEST(FilesystemPath, NamesFoldersOutsideAsciiBothWays) {
    ScratchFolder scratch;
    const std::string path = scratch /
                             "donn\xc3\xa9"
                             "es";
    createFolders(path);
    test::writeFileBytes(path + "\\\xe2\x82\xac.txt", "x");
    EXPECT_TRUE(std::filesystem::is_directory(filesystemPath(path)));
    std::vector<std::string> found;
    // The folder holds one file, so the listing must give exactly the path it was written under.
    // filesystemPath takes the name in and pathText brings it back, and a loss in either would
    // show here.
    for (const auto& entry : std::filesystem::directory_iterator(filesystemPath(path)))
        found.push_back(pathText(entry.path()));
    EXPECT_EQ(found, std::vector<std::string>{path + "\\\xe2\x82\xac.txt"});
}

TEST(FileReplacement, ReplacesTheTargetOrFailsLeavingBothAlone) {
    ScratchFolder scratch;
    test::writeFileBytes(scratch / "from", "new");
    // The target's name is not ASCII, so the replacement has to get the name right as well as the
    // contents.
    test::writeFileBytes(scratch / "\xc3\xa9t\xc3\xa9.state", "old");
    replaceFile(scratch / "from", scratch / "\xc3\xa9t\xc3\xa9.state");
    EXPECT_EQ(test::readFileBytes(scratch / "\xc3\xa9t\xc3\xa9.state"), "new");
    EXPECT_FALSE(test::exists(scratch / "from"));

    test::writeFileBytes(scratch / "from", "again");
    createFolders(scratch / "folder");
    // A folder cannot be replaced by a file, and the source has to survive the attempt.
    EXPECT_THROW(replaceFile(scratch / "from", scratch / "folder"), std::system_error);
    EXPECT_EQ(test::readFileBytes(scratch / "from"), "again");
    EXPECT_THROW(syncFile(scratch / "missing"), std::system_error);
}

// Another program that holds the target open without letting it be deleted
// keeps it from being replaced: the case for the writers' non-atomic fallback.
TEST(FileReplacement, FailsOnATargetThatAnotherProgramHoldsOpen) {
    ScratchFolder scratch;
    test::writeFileBytes(scratch / "from", "new");
    test::writeFileBytes(scratch / "held", "old");
    // FILE_SHARE_READ lets others read the file but, without FILE_SHARE_DELETE, not delete or
    // replace it until the handle is closed.
    const HANDLE held = ::CreateFileW(test::wide(scratch / "held").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(replaceFile(scratch / "from", scratch / "held"), std::system_error);
    ::CloseHandle(held);
    EXPECT_EQ(test::readFileBytes(scratch / "held"), "old");
    EXPECT_EQ(test::readFileBytes(scratch / "from"), "new");
}

TEST(LocalZoneAt, GivesTheZonesOffsetAndItsNameForThatPartOfTheYear) {
    ScopedEnvironment zone("TZ", std::nullopt);  // the C library would read it; Windows' zone counts
    ::_tzset();
    DYNAMIC_TIME_ZONE_INFORMATION dynamic{};
    ::GetDynamicTimeZoneInformation(&dynamic);
    TIME_ZONE_INFORMATION year{};
    // A zone's rules can change over the years, so those of 2011 are asked for, the year of both
    // moments below.
    ASSERT_TRUE(::GetTimeZoneInformationForYear(2011, &dynamic, &year));
    for (const std::time_t moment :
         {std::time_t{1293840000}, std::time_t{1309478400}}) {  // January, July 2011
        const ZoneInfo info = localZoneAt(moment);
        // Which half of the year has daylight time depends on the hemisphere, so the returned name
        // decides. Where both names are the same, the moment counts as standard time.
        const bool daylight =
            info.name == test::utf8(year.DaylightName) && info.name != test::utf8(year.StandardName);
        // Windows counts bias as UTC minus local time, in minutes, so the sign is turned below. In
        // central Europe in July, -60 and -60 make -120, an offset of +120.
        const long bias = year.Bias + (daylight ? year.DaylightBias : year.StandardBias);
        EXPECT_EQ(info.offset, std::chrono::minutes(-bias)) << moment;
        EXPECT_TRUE(daylight || info.name == test::utf8(year.StandardName)) << info.name;
    }
}

TEST(WithSocketLayer, StartsTheLayerOnlyWhileTheActionRuns) {
    // No socket can be made before Winsock is started in the process, so trying to make one shows
    // whether the layer is up.
    const auto socketWorks = [] {
        const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (s == INVALID_SOCKET) return false;
        ::closesocket(s);
        return true;
    };
    // The test only means something if nothing else in the process has started Winsock and left it
    // running.
    ASSERT_FALSE(socketWorks());
    bool worked = false;
    platformSocketInit([&] { worked = socketWorks(); });
    EXPECT_TRUE(worked);
    EXPECT_FALSE(socketWorks());
    // The exception has to reach the caller, and the layer has to be stopped on that way out too.
    EXPECT_THROW(platformSocketInit([] { throw std::runtime_error("stop"); }), std::runtime_error);
    EXPECT_FALSE(socketWorks());
}

// A named pipe that gives what one writer wrote, once it has closed.
class ReportPipe {
  public:
    // The process ID in the name keeps test programs that run at the same time apart. The pipe has
    // one instance and carries bytes towards this end only.
    ReportPipe()
        : name_("\\\\.\\pipe\\quillgate-test-" + std::to_string(::GetCurrentProcessId())),
          pipe_(::CreateNamedPipeW(test::wide(name_).c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   1, 0, 4096, 0, nullptr)) {}
    ~ReportPipe() { ::CloseHandle(pipe_); }
    const std::string& name() const { return name_; }
    // ConnectNamedPipe waits for a writer. If the child has connected already, it returns at once
    // and the bytes can still be read, so its result does not matter. ReadFile fails once the
    // writer has closed its end and nothing is left, which ends the loop. If no writer ever comes,
    // this waits without end.
    std::string read() {
        ::ConnectNamedPipe(pipe_, nullptr);
        std::string report;
        char buffer[512];
        DWORD got = 0;
        while (::ReadFile(pipe_, buffer, sizeof buffer, &got, nullptr) && got > 0) report.append(buffer, got);
        return report;
    }

  private:
    // Must stay declared before pipe_, whose initialiser reads it, since members are initialised
    // in the order of their declaration.
    std::string name_;
    HANDLE pipe_;
};

TEST(OpenBrowserOnWindows, StartsTheLocalAddressThroughTheInterpreterSharingOnlyTheStandardStreams) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    ReportPipe report;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    // The event is manual-reset, signalled from the start and inheritable. A child that is given
    // all inheritable handles would therefore report "inherited".
    const HANDLE leaked = ::CreateEventW(&inheritable, TRUE, TRUE, nullptr);
    // ComSpec names the command interpreter. Pointing it at this very program starts a second
    // copy, in which startedAsInterpreter does the reporting.
    ScopedEnvironment interpreter("ComSpec", test::utf8(self));
    ScopedEnvironment reportTo(reportPipeVariable, report.name());
    ScopedEnvironment leakedHandle(leakedHandleVariable,
                                   std::to_string(reinterpret_cast<std::uintptr_t>(leaked)));

    openBrowserOnWindows(8080);

    // "closed" shows that the event stayed behind although it was inheritable, and "output" that
    // the standard output was passed on.
    EXPECT_EQ(report.read(), "/c start http://localhost:8080/ closed output");
    ::CloseHandle(leaked);
}

TEST(OpenBrowserOnWindows, FailsWhenTheInterpreterCannotStart) {
    ScratchFolder scratch;
    // The scratch folder is new and empty, so starting the process itself fails, and the caller
    // has to hear of it.
    ScopedEnvironment interpreter("ComSpec", scratch / "missing.exe");
    EXPECT_THROW(openBrowserOnWindows(18481), std::system_error);
}

TEST(PrepareListeningSocket, KeepsOtherProgramsOffThePortAndLetsARestartBindIt) {
    platformSocketInit([] {
        // Gives a socket listening on the loopback address with its port, or INVALID_SOCKET and 0.
        // For port 0 the system picks a free one, which getsockname reads back into address.
        const auto listener = [](std::uint16_t port) {
            const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            // Has to come before bind, as Windows heeds an exclusive claim on a port only if it
            // was made by then.
            prepareListeningSocket(s);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = ::htons(port);
            address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
            int length = sizeof address;
            if (::bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(s, 4) != 0) {
                ::closesocket(s);
                return std::pair<SOCKET, std::uint16_t>(INVALID_SOCKET, 0);
            }
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
            return std::pair<SOCKET, std::uint16_t>(s, ::ntohs(address.sin_port));
        };
        auto [first, port] = listener(0);
        ASSERT_NE(first, INVALID_SOCKET);

        // What address reuse would allow a second program: it must fail.
        const SOCKET thief = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // On Windows, SO_REUSEADDR lets a socket bind a port that another one is using, unless
        // that one claimed it exclusively.
        BOOL on = TRUE;
        ::setsockopt(thief, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = ::htons(port);
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        EXPECT_NE(::bind(thief, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::closesocket(thief);
        BOOL exclusive = FALSE;
        int size = sizeof exclusive;
        ::getsockopt(first, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<char*>(&exclusive), &size);
        EXPECT_TRUE(exclusive);

        // A served connection that we close first, as the program does, then a restart.
        const SOCKET client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // connect completes through the listener's queue before accept is called, so one thread
        // can play both ends.
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const SOCKET served = ::accept(first, nullptr, nullptr);
        ::send(served, "x", 1, 0);
        ::shutdown(served, SD_SEND);
        char byte;
        // The client reads up to the end that shutdown announced and closes, then the served side
        // reads up to the client's end. Having closed first, the served side is the one TCP keeps
        // in TIME_WAIT, on the listener's port.
        while (::recv(client, &byte, 1, 0) > 0) {
        }
        ::closesocket(client);
        while (::recv(served, &byte, 1, 0) > 0) {
        }
        ::closesocket(served);
        ::closesocket(first);
        // The finished connection may still linger on this port, and binding it again must work
        // all the same.
        auto [again, samePort] = listener(port);
        EXPECT_NE(again, INVALID_SOCKET);
        EXPECT_EQ(samePort, port);
        ::closesocket(again);
    });
}

TEST(OnInterrupt, CallsTheHandlerOnAThreadOfItsOwnAtCtrlC) {
    // A console of our own, so that Ctrl+C reaches this process only.
    ::FreeConsole();
    // A process can have only one console, so the old one had to go first. Ignoring Ctrl+C is
    // inherited from the parent process, and the SetConsoleCtrlHandler call after this turns it
    // off.
    ASSERT_TRUE(::AllocConsole());
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    std::promise<std::thread::id> called;
    onInterrupt([&] { called.set_value(std::this_thread::get_id()); });
    // Group 0 sends the event to every process on this console, so the console must not be shared.
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_NE(called.get_future().get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace qg::platform
