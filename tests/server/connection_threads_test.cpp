// A connection whose accepting cannot be handed on to another thread, for want
// of threads: it is closed and reported as a passing failure, it is not counted
// as running, and the next connection is served.
#include "server/connection_threads.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace qg {
namespace {

using namespace std::chrono_literals;

[[noreturn]] void endChild(const std::string& verdict) {
    std::fprintf(stderr, "%s\n", verdict.c_str());
    std::fflush(stderr);
    std::_Exit(verdict == "all held" ? 0 : 1);
}

// The limit on threads binds only a user other than root.
void becomeOrdinaryUser() {
    constexpr uid_t nobody = 65534;
    if (::geteuid() == 0 && ::setuid(nobody) != 0) endChild("cannot leave root");
}

// The threads of this process, as the kernel counts them.
int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
    return -1;
}

// Runs in a child of its own: once the accepting thread runs, it lowers the
// process's limit on threads, so that the first connection's accepting cannot
// be handed on; the report of that failure raises the limit again.
[[noreturn]] void startWithoutThreadsThenWithThem() {
    becomeOrdinaryUser();
    TcpListener listener(0);
    ConnectionThreads threads;
    auto answer = [](TcpStream& stream, const std::function<void()>& requestRead) {
        requestRead();
        stream.write("served");
    };
    rlimit original{};
    ::getrlimit(RLIMIT_NPROC, &original);
    std::vector<std::string> reported;  // by the accepting thread, read once it has ended
    std::string verdict = "all held";
    std::thread driver([&] {
        while (threadCount() < 3) std::this_thread::yield();  // this one, the driver, the accepting thread
        rlimit none = original;
        none.rlim_cur = 0;
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) verdict = "cannot lower the limit";
        TcpStream refused = connectTcp("127.0.0.1", listener.port());
        std::string nothing;
        refused.readToEnd(nothing);
        if (!nothing.empty()) verdict = "the refused connection got " + nothing;
        if (threads.running() != 0) verdict = "the refused connection counts as running";
        TcpStream served = connectTcp("127.0.0.1", listener.port());
        std::string text;
        served.readToEnd(text);
        if (text != "served") verdict = "the next connection got " + text;
        listener.close();
    });
    threads.acceptAndServe(listener, answer, [&](const AcceptFailure& failure) {
        ::setrlimit(RLIMIT_NPROC, &original);
        reported.push_back((failure.passing() ? "passing: " : "ending: ") + failure.text());
    });
    driver.join();
    if (reported.size() != 1 || !reported[0].starts_with("passing: cannot start a thread for the connection"))
        endChild("reported: " + (reported.empty() ? std::string("nothing") : reported[0]));
    // Nothing left counted: the stop does not wait out its limit.
    if (!threads.finish(std::chrono::steady_clock::now() + 20s)) endChild("the stop missed its limit");
    endChild(verdict);
}

TEST(ConnectionThreadsDeathTest, AThreadThatCannotStartClosesItsConnectionAndCountsForNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startWithoutThreadsThenWithThem(), ::testing::ExitedWithCode(0), "all held");
}

}  // namespace
}  // namespace qg
